// InitSdk's device, screen and system services against the scripted native SDK: the activity's
// methods with their arguments, the keyboard height, settings pages, browser, permissions,
// texture formats, MD5, the network diagnosis and screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Util.h"
#include "luaenv/XLuaEvent.h"
#include "platform/android/Permission.h"
#include "platform/engine/Application.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/ui/GRoot.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkLua.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

// Puts an InitSdk component on a game object and resets the static state that would otherwise
// carry over from one test to the next.
class InitSdkDeviceTest : public test::SdkFixture {
 protected:
  // The base fixture goes first because the code after it uses sdk. Calls recorded while the
  // component is added are dropped, so tests start with an empty record.
  void SetUp() override {
    SdkFixture::SetUp();
    go_ = Engine::GameObject::Create("InitSdk");
    go_->AddComponent<InitSdk>();
    sdk->ClearCalls();
    Android::Permission::Reset();
    Engine::SystemInfo::unsupportedTextureFormats.clear();
    UIPackage::GRoot::inst().Reset();
    InitSdk::_testUrl.clear();
    InitSdk::_onNetDiagnoFinished = nullptr;
  }
  // Undoes the static changes in this class before the base fixture shuts down, including the fake
  // screen image and event handlers that refer to Lua states of finished tests.
  void TearDown() override {
    Engine::Object::DestroyImmediate(go_.Get());
    Android::Permission::Reset();
    Engine::SystemInfo::unsupportedTextureFormats.clear();
    Engine::Texture2D::ScreenImage.reset();
    Halvorn::XLuaEvent::Clear();
    SdkFixture::TearDown();
  }
  Engine::Ref<Engine::GameObject> go_;
};

TEST_F(InitSdkDeviceTest, ActivityCallsCarryTheirArguments) {
  // The Java name is listed separately because it can differ from the C++ one:
  // RequestPermissionType reaches OnRequestPermissionType. The args text is the joined argument
  // list.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* java;
    const char* args;
  } cases[] = {
      {"OpenAppStore", [] { InitSdk::OpenAppStore(); }, "openAppStore", ""},
      {"RequestGM", [] { InitSdk::RequestGM(); }, "requestGM", ""},
      {"IsPermissionTypeGranted", [] { InitSdk::IsPermissionTypeGranted(3); }, "IsPermissionTypeGranted", "3"},
      {"RequestPermissionType", [] { InitSdk::RequestPermissionType(2); }, "OnRequestPermissionType", "2"},
      {"SetWindowDirectionPaddingPercent", [] { InitSdk::SetWindowDirectionPaddingPercent(1, 0.5f); },
       "SetWindowDirectionPaddingPercent", "1, 0.5"},
      {"SetWindowPaddingPercent", [] { InitSdk::SetWindowPaddingPercent(0.1f, 0.2f, 0.25f, 0.5f); },
       "SetWindowPaddingPercent", "0.1, 0.2, 0.25, 0.5"},
      {"SetFullScreenMode", [] { InitSdk::SetFullScreenMode(true); }, "SetFullScreenMode", "true"},
      {"SetGraphicsBackendConfig absent", [] { InitSdk::SetGraphicsBackendConfig(std::nullopt); },
       "SetGraphicsBackendConfig", ""},
      {"SetGraphicsBackendConfig", [] { InitSdk::SetGraphicsBackendConfig("vulkan"); }, "SetGraphicsBackendConfig",
       "vulkan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sdk->ClearCalls();
    c.call();
    // Comparing with a one-element list also proves that the method was called exactly once; a
    // call without arguments shows as one empty text, not as an empty list.
    EXPECT_EQ(CallsTo(c.java), std::vector<std::string>{c.args});
  }
  EXPECT_TRUE(log.Contains("IsPermissionTypeGranted 3"));
  sdk->SetResult("canAccessGM", true);
  sdk->SetResult("OnRequestNotchRects", std::string("0,0,100,80"));
  sdk->SetResult("isEmulator", true);
  sdk->SetResult("GetGraphicsBackendConfig", std::string("gles"));
  EXPECT_TRUE(InitSdk::CanAccessGM());
  EXPECT_EQ(InitSdk::OnRequestNotchRects(), "0,0,100,80");
  EXPECT_TRUE(InitSdk::isEmulator());
  // No result is scripted for this one, so it shows the answer used by default.
  EXPECT_FALSE(InitSdk::HaveFullScreenModeOption());
  EXPECT_EQ(InitSdk::GetGraphicsBackendConfig(), "gles");
}

TEST_F(InitSdkDeviceTest, KeyboardHeightInUIUnitsAndJavaObjectsReleased) {
  // Gives the UI root a scale, so its height can differ from the screen's pixel height and the
  // conversion is really exercised.
  UIPackage::GRoot::inst().SetContentScaleFactor(540, 960, UIPackage::ScreenMatchMode::MatchWidthOrHeight);
  // Baseline for the leak check; the Java handles made while measuring must be gone again
  // afterwards.
  const size_t handles = sdk->LiveHandles();
  EXPECT_EQ(InitSdk::GetKeyboardHeight(), 0) << "closed: the whole screen is visible";
  // Leaves 600 pixels hidden, which is what the keyboard covers.
  sdk->Device().visibleHeight = Engine::Screen::height - 600;
  const int32_t root = static_cast<int32_t>(UIPackage::GRoot::inst().height());
  // Pixels become UI units by multiplying before the integer division. With a root height of 960
  // on a screen of 1920, 600 * 960 / 1920 gives 300.
  EXPECT_EQ(InitSdk::GetKeyboardHeight(), 600 * root / Engine::Screen::height);
  sdk->ClearCalls();  // recorded calls hold their arguments
  EXPECT_EQ(sdk->LiveHandles(), handles) << "the Rect, player, view and class handles are released";
  const int saved = Engine::Screen::height;
  // The screen height is the divisor of the conversion, so zero has to give 0 rather than a
  // division by zero. The old value is restored because it is static and other tests read it.
  Engine::Screen::height = 0;
  EXPECT_EQ(InitSdk::GetKeyboardHeight(), 0);
  Engine::Screen::height = saved;
}

TEST_F(InitSdkDeviceTest, CountryVersionSettingsPagesAndBrowser) {
  EXPECT_EQ(InitSdk::GetCountry(), "US");
  // The country is read from the device again on each of these calls, so a change shows at once.
  sdk->Device().country = "VN";
  EXPECT_EQ(InitSdk::GetCountry(), "VN");
  sdk->Device().sdkInt = 30;
  EXPECT_EQ(InitSdk::GetAndroidVersion(), 30);
  InitSdk::OpenAndroidSettings();
  InitSdk::OpenAppSettings("com.halvorn.game");
  // The general settings page carries no data, while the app page names its package in a package:
  // URI and adds a category and a flag.
  EXPECT_EQ(sdk->Device().startedActivities,
            (std::vector<std::string>{"action=android.settings.SETTINGS;categories=;data=;flags=0x00000000",
                                      "action=android.settings.APPLICATION_DETAILS_SETTINGS;categories=android.intent."
                                      "category.DEFAULT;data=package:com.halvorn.game;flags=0x10000000"}));
  // The counter is static and may already have moved, so the test compares it with its earlier
  // value instead of with 1.
  const int opened = Engine::Application::openedURLCount;
  InitSdk::OpenBrowser("https://store.example/app");
  EXPECT_EQ(Engine::Application::openedURLCount, opened + 1);
  EXPECT_EQ(Engine::Application::lastOpenedURL, "https://store.example/app");
}

TEST_F(InitSdkDeviceTest, PermissionsAnswerLaterAsALuaEvent) {
  // Registered before the state is created, so that the script can reach Halvorn.XLuaEvent.
  Halvorn::RegisterXLuaEventLua();
  Lua::State lua;
  lua.DoString(R"(
    answers = {}
    Halvorn.XLuaEvent.AddEvent("RequestUserPermissionResult", function(p, r) answers[#answers + 1] = p .. "=" .. r end)
  )");
  EXPECT_FALSE(InitSdk::HasUserAuthorizedPermission("android.permission.CAMERA"));
  // RECORD_AUDIO is scripted to answer 2, which leaves it unauthorized. CAMERA has no scripted
  // answer and gets 0, which counts as granted.
  Android::Permission::SetAnswer("android.permission.RECORD_AUDIO", 2);
  InitSdk::RequestUserPermission("android.permission.CAMERA");
  InitSdk::RequestUserPermission("android.permission.RECORD_AUDIO");
  EXPECT_EQ(lua.DoString("return #answers")[0].As<int>(), 0) << "never at once";
  // The answers wait in the main-thread queue; draining it raises the events in the order of the
  // requests.
  Engine::MainThreadQueue::Drain();
  EXPECT_EQ(lua.DoString("return answers[1]")[0].As<std::string>(), "android.permission.CAMERA=0");
  EXPECT_EQ(lua.DoString("return answers[2]")[0].As<std::string>(), "android.permission.RECORD_AUDIO=2");
  EXPECT_TRUE(InitSdk::HasUserAuthorizedPermission("android.permission.CAMERA"));
  EXPECT_FALSE(InitSdk::HasUserAuthorizedPermission("android.permission.RECORD_AUDIO"));
}

TEST_F(InitSdkDeviceTest, AstcNeedsEverySizeAndMd5OfTheBytes) {
  EXPECT_TRUE(InitSdk::IsSupportASTC());
  // A single missing block size is enough to turn the answer to false.
  Engine::SystemInfo::unsupportedTextureFormats = {"ASTC_12x12"};
  EXPECT_FALSE(InitSdk::IsSupportASTC());
  // These are the well-known digests of empty input and of "abc", written as 32 lowercase hex
  // digits.
  EXPECT_EQ(InitSdk::GetMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(InitSdk::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(InitSdkDeviceTest, NetworkDiagnosisKeepsOneCallbackAndClearsTheAddress) {
  int ran = 0;
  // Without an address there is nothing to probe, so the callback runs inside the call and no
  // native request is made.
  InitSdk::DiagnosisNetwork([&] { ++ran; });
  EXPECT_EQ(ran, 1) << "no test address: at once";
  EXPECT_TRUE(CallsTo("networkdiagnostics").empty());

  std::vector<int> which;
  // Both requests reach the SDK, but there is one callback slot: the second request replaces the
  // first callback, so 1 is never recorded.
  InitSdk::DiagnosisNetworkUrl("https://a.example", [&] { which.push_back(1); });
  InitSdk::SetTestUrl("https://b.example");
  InitSdk::DiagnosisNetwork([&] { which.push_back(2); });
  EXPECT_EQ(CallsTo("networkdiagnostics"), (std::vector<std::string>{"https://a.example", "https://b.example"}));
  for (int i = 0; i < 3; ++i) driver.Step(0.02);  // the SDK's answer "OnNetDiagnoFinished"
  // A further answer finds the slot already empty, so 2 is recorded once.
  InitSdk::OnNetDiagnoFinished("{}");
  EXPECT_EQ(which, std::vector<int>{2});
  EXPECT_TRUE(InitSdk::_testUrl.empty());
  // The answer also cleared the address, so this request again runs its callback at once.
  InitSdk::DiagnosisNetwork([&] { which.push_back(3); });
  EXPECT_EQ(which, (std::vector<int>{2, 3}));
}

TEST_F(InitSdkDeviceTest, TheServicesFromLua) {
  halvornsdk::RegisterSdkLua();
  Lua::State lua;
  sdk->Device().visibleHeight = Engine::Screen::height;
  // The two callbacks add different amounts, so the sum tells which ran: 1 is the first alone, 11
  // would be both.
  auto r = lua.DoString(R"(
    local S = halvornsdk.InitSdk
    local ran = 0
    S.DiagnosisNetwork(function() ran = ran + 1 end)
    S.SetTestUrl("https://t.example")
    S.DiagnosisNetwork(function() ran = ran + 10 end)
    return S.GetMD5(""), S.IsSupportASTC(), S.GetKeyboardHeight(), S.GetCountry(), ran, S._testUrl,
           S.SetGraphicsBackendConfig()
  )");
  EXPECT_EQ(r[0].As<std::string>(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<int>(), 0);
  EXPECT_EQ(r[3].As<std::string>(), "US");
  EXPECT_EQ(r[4].As<int>(), 1) << "the second waits for the answer";
  EXPECT_EQ(r[5].As<std::string>(), "https://t.example");
  EXPECT_FALSE(r[6].As<bool>());
  // Leaving the argument out in Lua works like the absent option in C++.
  EXPECT_EQ(CallsTo("SetGraphicsBackendConfig"), std::vector<std::string>{""});
  // Uses up the pending callback, a Lua function, while its state still exists.
  InitSdk::OnNetDiagnoFinished("{}");
  EXPECT_TRUE(InitSdk::_testUrl.empty());
}

TEST_F(InitSdkDeviceTest, ScreenshotsAreWrittenAtTheEndOfTheFrameAndRaised) {
  // Makes the texture type known to Lua, since the handler reads tex.width.
  Lua::RegisterEngineLua();
  Halvorn::RegisterXLuaEventLua();
  Lua::State lua;
  lua.DoString(R"(
    shots = {}
    Halvorn.XLuaEvent.AddEvent("OnCaptureScreenshot", function(tex, path) shots[#shots + 1] = { tex.width, path } end)
  )");
  Engine::Texture2D::ScreenImage = std::make_shared<Engine::Texture2D>(Engine::Screen::width, Engine::Screen::height);
  // The capture below starts at 10, 20, so this pixel must land at 1, 1 of the 4 by 3 picture.
  // That checks both the offset and the orientation.
  Engine::Texture2D::ScreenImage->SetPixel32(11, 21, 0x336699ffu);
  const std::string path = Engine::Application::persistentDataPath + "/shots/a.png";
  // Removes files of an earlier run, so the picture read back must come from this one, and the
  // folder has to be created again.
  std::filesystem::remove_all(Engine::Application::persistentDataPath + "/shots");
  InitSdk::CaptureScreenshot(path, 10, 20, 4, 3);
  InitSdk::CaptureScreenshot("/etc/halvorn-shot.png", 0, 0, 4, 4);  // outside the app's folders
  EXPECT_TRUE(log.Contains("outside the app's folders"));
  // The capture waits for the end of a frame, so nothing is written or raised until the driver
  // steps.
  for (int i = 0; i < 3; ++i) driver.Step(0.02);
  // One event for two requests: the refused path raises none. The assertion stops the test before
  // the missing entry is indexed.
  ASSERT_EQ(lua.DoString("return #shots")[0].As<int>(), 1);
  EXPECT_EQ(lua.DoString("return shots[1][1]")[0].As<int>(), 4);
  EXPECT_EQ(lua.DoString("return shots[1][2]")[0].As<std::string>(), path);
  auto back = InitSdk::GetScreenCapture(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 4);
  EXPECT_EQ(back->height(), 3);
  EXPECT_EQ(back->GetPixel32(1, 1), 0x336699ffu);
  // Reading outside the app's folders throws, whereas the refused write above is just logged.
  EXPECT_ANY_THROW(InitSdk::GetScreenCapture("/etc/passwd"));
}

}  // namespace
}  // namespace halvornsdk
