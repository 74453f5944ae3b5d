// InitSdk's device, screen and system services: calls on the current activity, the engine's
// permission, url and texture facilities, the network diagnosis and screenshots.
#include <cmath>

#include "core/Log.h"
#include "core/Redaction.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "luaenv/XLuaEvent.h"
#include "platform/android/Permission.h"
#include "platform/android/ScriptedDevice.h"
#include "platform/engine/Application.h"
#include "platform/ui/GRoot.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

namespace {

using Android::AndroidJavaClass;
using Android::AndroidJavaObject;
using Android::JavaObjectRef;
using Android::ScriptedDevice;

// Returns the handle that InitSdk::Awake stores, so the services that go through it need Awake to
// have run.
const AndroidJavaObject& Activity() { return InitSdk::androidJavaObject; }

// Used for log text; Java calls get the bool itself.
std::string Flag(bool b) { return b ? "True" : "False"; }

// A path Lua names for a screenshot: inside the document or cache folder (a relative one under
// the document folder); none otherwise.
std::optional<std::string> ConfinedPath(const std::string& path) {
  // These two folders bound absolute paths. A relative one such as "shots/a.png" is joined to the
  // document folder instead. Callers must check for an empty result before touching the disk.
  const std::vector<std::string> roots = {Engine::Application::persistentDataPath, Engine::Application::temporaryCachePath};
  if (!path.empty() && path[0] == '/') return Halvorn::SafePath::Within(path, roots);
  return Halvorn::SafePath::Join(Engine::Application::persistentDataPath, path);
}

}  // namespace

void InitSdk::OpenAppStore() {
  DebugLog("OpenAppStore");
  Activity().Call("openAppStore");
}

void InitSdk::RequestGM() {
  DebugLog("RequestGM");
  Activity().Call("requestGM");
}

bool InitSdk::CanAccessGM() { return Activity().Call<bool>("canAccessGM"); }

std::string InitSdk::OnRequestNotchRects() {
  DebugLog("OnRequestNotchRects");
  return Activity().Call<std::string>("OnRequestNotchRects");
}

bool InitSdk::IsPermissionTypeGranted(int32_t type) {
  // Written through Halvorn::Log, so the white-list and production gate of DebugLog does not apply
  // to this line or to the similar ones below.
  Halvorn::Log::Info("IsPermissionTypeGranted " + std::to_string(type));
  return Activity().Call<bool>("IsPermissionTypeGranted", {type});
}

void InitSdk::RequestPermissionType(int32_t type) {
  Halvorn::Log::Info("RequestPermissionType " + std::to_string(type));
  Activity().Call("OnRequestPermissionType", {type});
}

void InitSdk::SetWindowDirectionPaddingPercent(int32_t dir, float percent) {
  Halvorn::Log::Info("SetWindowDirectionPaddingPercent " + std::to_string(dir) + " " + std::to_string(percent));
  // Widening a float to double keeps its value exactly.
  Activity().Call("SetWindowDirectionPaddingPercent", {dir, static_cast<double>(percent)});
}

void InitSdk::SetWindowPaddingPercent(float left, float right, float top, float bottom) {
  Halvorn::Log::Info("SetWindowPaddingPercent " + std::to_string(left) + " " + std::to_string(right) + " " +
                     std::to_string(top) + " " + std::to_string(bottom));
  Activity().Call("SetWindowPaddingPercent", {static_cast<double>(left), static_cast<double>(right),
                                              static_cast<double>(top), static_cast<double>(bottom)});
}

bool InitSdk::HaveFullScreenModeOption() {
  Halvorn::Log::Info("HaveFullScreenModeOption");
  return Activity().Call<bool>("HaveFullScreenModeOption");
}

bool InitSdk::IsFullScreenMode() {
  Halvorn::Log::Info("IsFullScreenMode");
  return Activity().Call<bool>("IsFullScreenMode");
}

bool InitSdk::SetFullScreenMode(bool value) {
  Halvorn::Log::Info("SetFullScreenMode " + Flag(value));
  return Activity().Call<bool>("SetFullScreenMode", {value});
}

bool InitSdk::isEmulator() {
  Halvorn::Log::Info("isEmulator");
  return Activity().Call<bool>("isEmulator");
}

std::string InitSdk::GetGraphicsBackendConfig() { return Activity().Call<std::string>("GetGraphicsBackendConfig"); }

bool InitSdk::SetGraphicsBackendConfig(const std::optional<std::string>& config) {
  // No value and an empty string look the same to the Java side: both arrive as an empty string.
  return Activity().Call<bool>("SetGraphicsBackendConfig", {config.value_or("")});
}

int32_t InitSdk::GetAndroidVersion() {
  // Reads a static field of a Java class, so this works without the stored activity.
  AndroidJavaClass version(ScriptedDevice::kVersionClass);  // released when it goes
  return version.GetStatic<int32_t>("SDK_INT");
}

// Walks from the activity's resources to their configuration and its locale, then asks that for
// the country. Each step is wrapped in its own handle, so the intermediate Java objects are
// released on return, also when a later call raises.
std::string InitSdk::GetCountry() {
  AndroidJavaObject resources(Activity().Call<JavaObjectRef>("getResources"));
  AndroidJavaObject configuration(resources.Call<JavaObjectRef>("getConfiguration"));
  AndroidJavaObject locale(configuration.Get<JavaObjectRef>("locale"));
  return locale.Call<std::string>("getCountry");
}

int32_t InitSdk::GetKeyboardHeight() {
  DebugLog("GetKeyboardHeight");
  // Every Java object here is released when its handle goes, also when a call raises.
  AndroidJavaClass player(Android::kPlayerClass);
  // Fetches the activity afresh instead of using the handle stored by Awake.
  AndroidJavaObject activity = player.GetStaticObject("currentActivity");
  AndroidJavaObject engine(activity.Get<JavaObjectRef>(ScriptedDevice::kPlayerField));
  AndroidJavaObject view(engine.Call<JavaObjectRef>("getView"));
  AndroidJavaObject rect(ScriptedDevice::kRectClass, {});
  // Android fills the rectangle passed in rather than returning one, so the height can be read
  // only after this call.
  view.Call("getWindowVisibleDisplayFrame", {rect.handle()});
  const int32_t visible = rect.Call<int32_t>("height");
  const int32_t rootHeight = static_cast<int32_t>(UIPackage::GRoot::inst().height());
  const int32_t screenHeight = Engine::Screen::height;
  DebugLog("GetKeyboardHeight visible " + std::to_string(visible) + " root " + std::to_string(rootHeight) +
           " display " + std::to_string(screenHeight) + " screen " + std::to_string(screenHeight));
  // Guards the division below.
  if (screenHeight == 0) return 0;
  // What the visible frame leaves of the screen counts as keyboard, scaled from pixels to UI
  // units. With a screen of 2400, a visible height of 1500 and a root of 1200, the result is 900 *
  // 1200 / 2400 = 450. The multiplication must come first: in integers 900 / 2400 is 0.
  return (screenHeight - visible) * rootHeight / screenHeight;
}

void InitSdk::OpenBrowser(const std::string& url) {
  // The log gets the redacted address, while the browser opens the full one.
  DebugLog("OpenBrowser " + Halvorn::Redaction::Url(url));
  Engine::Application::OpenURL(url);
}

void InitSdk::OpenAndroidSettings() {
  AndroidJavaObject intent(ScriptedDevice::kIntentClass, {std::string("android.settings.SETTINGS")});
  Activity().Call("startActivity", {intent.handle()});
}

void InitSdk::OpenAppSettings(const std::string& identifier) {
  AndroidJavaObject intent(ScriptedDevice::kIntentClass, {});
  intent.Call("setAction", {std::string("android.settings.APPLICATION_DETAILS_SETTINGS")});
  intent.Call("addCategory", {std::string("android.intent.category.DEFAULT")});
  AndroidJavaClass uriClass(ScriptedDevice::kUriClass);
  // Builds the address that names the app whose page is to open: "com.example.game" gives
  // "package:com.example.game". The empty third argument stands for null, meaning no fragment.
  AndroidJavaObject uri(uriClass.CallStatic<JavaObjectRef>("fromParts", {std::string("package"), identifier, std::monostate{}}));
  intent.Call("setData", {uri.handle()});
  intent.Call("addFlags", {int32_t{0x10000000}});
  Activity().Call("startActivity", {intent.handle()});
}

bool InitSdk::HasUserAuthorizedPermission(const std::string& permission) {
  return Android::Permission::HasUserAuthorizedPermission(permission);
}

void InitSdk::RequestUserPermission(const std::string& permission) {
  // The lambda keeps its own copy of the permission name, because the answer may come after the
  // caller's string is gone. Lua uses the name to match an answer to its request.
  Android::Permission::RequestUserPermission(permission, [permission](int32_t result) {
    Halvorn::XLuaEvent::CallEvent("RequestUserPermissionResult", permission, result);
  });
}

bool InitSdk::IsSupportASTC() {
  // All six block sizes must be supported; the first one missing settles the answer as false.
  for (const char* size : {"4x4", "5x5", "6x6", "8x8", "10x10", "12x12"})
    if (!Engine::SystemInfo::SupportsTextureFormat(std::string("ASTC_") + size)) return false;
  return true;
}

std::string InitSdk::GetMD5(const std::string& s) { return Halvorn::Util::md5ForBytes(s); }

std::string InitSdk::GetTestHead() {
  // A missing file gives an empty string without trying to load it.
  if (!Halvorn::KResourceModule::IsStreamingAssetsExists("code")) return "";
  return Halvorn::ResMgr::LoadInAppFileBytes("code");
}

// Uses the address left by SetTestUrl. With none set there is nothing to diagnose, so the callback
// runs at once and a caller waiting for it still goes on.
void InitSdk::DiagnosisNetwork(std::function<void()> callback) {
  if (!_testUrl.empty()) return DiagnosisNetworkUrl(_testUrl, std::move(callback));
  if (callback) callback();
}

void InitSdk::DiagnosisNetworkUrl(const std::string& url, std::function<void()> callback) {
  // Stored before the diagnosis starts, so that an answer arriving during the call finds it. There
  // is one slot: a second request made before the first has ended replaces its callback.
  _onNetDiagnoFinished = std::move(callback);
  DebugLog("DiagnosisNetworkUrl " + Halvorn::Redaction::Url(url));
  HalvornSDK::getInstance().networkDiagnostics(url);
}

namespace {

// Takes its arguments by value because the coroutine outlives the call that starts it; a reference
// to the caller's path could dangle after the first yield.
Engine::Routine Screenshot(std::string path, float x, float y, float w, float h) {
  auto texture = std::make_shared<Engine::Texture2D>(static_cast<int>(w), static_cast<int>(h),
                                                     Engine::TextureFormat::RGBA32, true);
  // Pixels are read once the frame is fully drawn; an earlier read could catch a half-drawn
  // picture.
  co_yield Engine::WaitForEndOfFrame();
  texture->ReadPixels(x, y, w, h, 0, 0, true);
  texture->Apply();
  // Hands control back before the costly encoding and file write, so that they do not run in the
  // same step as the pixel read.
  co_yield nullptr;
  // Covers both the encoding and the write. When either throws, the coroutine ends here and Lua
  // gets no event.
  try {
    Halvorn::Util::WriteFile(path, texture->EncodeToPNG(), false);
  } catch (const std::exception& e) {
    InitSdk::DebugLogError(std::string("CaptureScreenshot: the PNG encoding failed: ") + e.what());
    co_return;
  }
  // The handler is looked up directly so that it can be called with the texture object and the
  // path. The path is the confined one, which may differ from what Lua passed in.
  auto it = Halvorn::XLuaEvent::_callbacks.find("OnCaptureScreenshot");
  if (it == Halvorn::XLuaEvent::_callbacks.end()) {
    Halvorn::XLuaEvent::CallEvent("OnCaptureScreenshot", std::vector<Lua::Value>{});  // logs the missing name
    co_return;
  }
  const Lua::Function handler = it->second;  // the table may change under the call
  handler.Call<void>(texture, path);
}

}  // namespace

// Checks the path and the size at once, then leaves the work to the Screenshot coroutine. A
// refused request is logged and raises no event, so a Lua caller should not count on an answer.
void InitSdk::CaptureScreenshot(const std::string& path, float x, float y, float w, float h) {
  DebugLog("CaptureScreenshot " + path);
  auto confined = ConfinedPath(path);
  if (!confined) {
    DebugLogError("CaptureScreenshot: " + path + " is outside the app's folders");
    return;
  }
  // Sides are bounded as any texture's before anything is allocated.
  if (!(w >= 0 && h >= 0 && w <= Engine::Texture2D::kMaxSize && h <= Engine::Texture2D::kMaxSize)) {
    DebugLogError("CaptureScreenshot: no such rectangle");
    return;
  }
  // The component runs the coroutine, so without a live instance nothing is captured.
  if (Instance) Instance->StartCoroutine(Screenshot(*confined, x, y, w, h));
}

std::shared_ptr<Engine::Texture2D> InitSdk::GetScreenCapture(const std::string& path) {
  DebugLog("GetScreenCapture " + path);
  auto confined = ConfinedPath(path);
  // Throws where CaptureScreenshot logs, because this caller waits for a texture as the result.
  if (!confined) throw std::runtime_error("GetScreenCapture: " + path + " is outside the app's folders");
  const std::string bytes = Halvorn::Util::GetFileBytes(*confined);
  // The 1x1 size is a placeholder; loading the image gives the texture the size of the picture.
  auto texture = std::make_shared<Engine::Texture2D>(1, 1);
  std::string error;
  texture->LoadImage(bytes, error);
  return texture;
}

}  // namespace halvornsdk
