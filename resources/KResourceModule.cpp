/*
 * Turns resource names into full paths and reads packaged files. InitResourcePath fills the static
 * prefixes for the running platform; the lookups then put a prefix before the relative name and
 * test whether the file is there, through the file system or, on an Android device, through the
 * Java class. All the path state is static, so Instance must have run before any lookup: until
 * then the product prefixes are empty and a name would be resolved against the working directory.
 */
#include "resources/KResourceModule.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "core/Debuger.h"
#include "core/Log.h"
#include "core/Util.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

using Engine::Application;
using Engine::RuntimePlatform;

// The packaged files are asked of the Java asset class on an Android device.
bool OnAndroidDevice() { return Application::platform == RuntimePlatform::Android && !Application::isEditor; }

// The error_code overload turns a failed query into false instead of an exception. Folders give
// false as well.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Percent-escapes what may not stand in a URI (spaces, controls, non-ASCII bytes).
std::string EscapeUri(const std::string& s) {
  // The percent sign is in the list, so text that is already escaped is not escaped twice: "a%20b"
  // stays as it is.
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) && c < 0x80) out += static_cast<char>(c);
    else if (kAllowed.find(static_cast<char>(c)) != std::string_view::npos) out += static_cast<char>(c);
    else {
      // Writes the byte as two hex digits, high half first. A space is 0x20, so c >> 4 is 2 and c
      // & 15 is 0, giving "%20"; a two-byte UTF-8 character becomes two such groups.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// --- KEngineAndroidPlugin ---

bool KEngineAndroidPlugin::AndroidHelper() {
  // Only success is remembered. After a failure _helper stays false, so the next call asks again
  // and can throw again.
  if (_helper) return true;
  if (!Android::AssetHelper::IsAvailable())
    throw std::runtime_error(
        "[KEngineAndroidPlugin]Error on Android Plugin. Check if KEngine.Android.jar file exist in your "
        "Plugins/Android/libs? KEngine DLL mode also not support.");
  _helper = true;
  return true;
}

bool KEngineAndroidPlugin::IsAssetExists(const std::string& path) {
  AndroidHelper();
  return Android::AssetHelper::isAssetExists(path);
}

std::optional<std::string> KEngineAndroidPlugin::GetAssetString(const std::string& path) {
  AndroidHelper();
  return Android::AssetHelper::getAssetString(path);
}

std::optional<std::string> KEngineAndroidPlugin::GetAssetBytes(const std::string& path) {
  AndroidHelper();
  return Android::AssetHelper::getAssetBytes(path);
}

// --- KResourceModule ---

KResourceModule::KResourceModule() { InitResourcePath(); }

KResourceModule& KResourceModule::Instance(bool isSimulateGameUpdate) {
  // The initialiser runs once, on the first call, so the argument of later calls has no effect.
  // The object is never deleted, which keeps the returned reference valid until the process ends.
  static KResourceModule* instance = [&] {
    simulateGameUpdate = isSimulateGameUpdate;
    return new KResourceModule();
  }();
  return *instance;
}

void KResourceModule::InitResourcePath() {
  // In the editor this follows the build target, so a Windows editor set to Android gets
  // "Bundles/Android/".
  bundlesPathRelative_ = BundlesDirName() + "/" + GetBuildPlatformName() + "/";
  DocumentPathWithProtocol = GetFileProtocol() + DocumentPath();
  const std::string protocol = GetFileProtocol();
  switch (Application::platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: {
      const std::string p = Slashes(Application::streamingAssetsPath);
      applicationPath_ = protocol + Application::dataPath;
      productPathWithProtocol_ = protocol + p + "/";
      productPath_ = p + "/";
      break;
    }
    case RuntimePlatform::IPhonePlayer:
      applicationPath_ = EscapeUri(protocol + Application::streamingAssetsPath);
      productPathWithProtocol_ = applicationPath_ + "/";
      productPath_ = Application::streamingAssetsPath + "/";
      break;
    case RuntimePlatform::Android:
      applicationPath_ = "jar:" + protocol + Application::dataPath + "!/assets";
      productPathWithProtocol_ = applicationPath_ + "/";
      productPath_ = Application::dataPath + "!/assets/";
      break;
    default:
      Debuger::Assert(false);
  }
  if (Application::isDebugBuild) {
    Log::Info("ResourceManager ApplicationPath: {0}", applicationPath_);
    Log::Info("ResourceManager ProductPathWithProtocol: {0}", productPathWithProtocol_);
    Log::Info("ResourceManager ProductPathWithoutProtocol: {0}", productPath_);
    Log::Info("ResourceManager DocumentResourcesPath: {0}", DocumentPathWithProtocol);
    Log::Info(std::string(80, '='));
  }
}

// fs::absolute resolves against the current working directory, so the result depends on where the
// process was started.
std::string KResourceModule::EditorProductFullPath() { return fs::absolute(ProductRelPath()).string(); }

std::string KResourceModule::EditorToolsFullPath() { return fs::absolute(ToolsPath()).string(); }

std::string KResourceModule::GetAppDataPath() { return Application::persistentDataPath; }

std::string KResourceModule::DocumentPath() { return GetAppDataPath() + "/"; }

std::string KResourceModule::GetFileProtocol() {
  const auto p = Application::platform;
  return p == RuntimePlatform::WindowsPlayer || p == RuntimePlatform::WindowsEditor ? "file:///" : "file://";
}

std::string KResourceModule::GetBuildPlatformName() {
  // In the editor the build target decides, not the machine the editor runs on. Both Windows
  // targets share one name.
  if (Application::isEditor) {
    const std::string target = EditorActiveBuildTarget();
    if (target == "StandaloneOSX") return PlatformName_Mac;
    if (target == "Android") return PlatformName_Android;
    if (target == "iOS") return PlatformName_iOS;
    if (target == "StandaloneWindows" || target == "StandaloneWindows64") return PlatformName_Windows;
    Debuger::Assert(false);
  }
  switch (Application::platform) {
    case RuntimePlatform::WindowsPlayer: return PlatformName_Windows;
    case RuntimePlatform::IPhonePlayer: return PlatformName_iOS;
    case RuntimePlatform::Android: return PlatformName_Android;
    default: Debuger::Assert(false);
  }
  return {};
}

std::string KResourceModule::GetResourceFullPath(const std::string& filename) {
  std::optional<std::string> path;
  // The kind of match is dropped here; whether a document copy is considered depends on
  // UseDocFiles alone.
  GetResourceFullPath(filename, false, path, false);
  return path.value_or("");
}

GetResourceFullPathType KResourceModule::GetResourceFullPath(const std::string& url, bool withFileProtocol,
                                                             std::optional<std::string>& fullPath, bool containDocFiles) {
  // An empty name is logged but not refused; the lookup still runs.
  if (url.empty()) Log::Error("尝试获取一个空的资源路径！");
  std::string docUrl, inAppUrl;
  const bool hasDoc = (UseDocFiles || containDocFiles) && TryGetDocumentResourceUrl(url, withFileProtocol, docUrl);
  // Runs even when a document copy was found, so the editor's letter case check also covers
  // packaged files that a document copy hides. On an Android device the "jar:" form is used
  // whatever the caller asked for.
  const bool hasInApp = TryGetInAppStreamingUrl(url, withFileProtocol || OnAndroidDevice(), inAppUrl);
  if (hasDoc) {
    if (Application::isEditor) Log::Warning("[Use PersistentDataPath] {0}", docUrl);
    fullPath = docUrl;
    return GetResourceFullPathType::InDocument;
  }
  if (hasInApp) {
    fullPath = inAppUrl;
    return GetResourceFullPathType::InApp;
  }
  Log::Warning("[Not Found] StreamingAssetsPath Url Resource: {0}", url);
  // Clears any value the caller's variable held before the call.
  fullPath.reset();
  return GetResourceFullPathType::Invalid;
}

bool KResourceModule::TryGetDocumentResourceUrl(const std::string& url, bool withFileProtocol, std::string& newUrl) {
  newUrl = (withFileProtocol ? DocumentPathWithProtocol : DocumentPath()) + url;
  return IsFile(DocumentPath() + url);
}

bool KResourceModule::TryGetInAppStreamingUrl(const std::string& url, bool withFileProtocol, std::string& newUrl) {
  newUrl = (withFileProtocol ? ProductPathWithProtocol() : ProductPath()) + url;
  // The Java class takes the name relative to the assets root, so it gets url alone, without the
  // product prefix.
  const bool exists = OnAndroidDevice() ? KEngineAndroidPlugin::IsAssetExists(url) : IsFile(ProductPath() + url);
  if (!exists) return false;
  // A wrong letter case is only reported; the resource still counts as found.
  if (Application::isEditor && !FileExistsWithDifferentCase(ProductPath() + url))
    Log::Error("[大小写敏感]发现一个资源 {0}，大小写出现问题，在Windows可以读取，手机不行，请改表修改！", url);
  return true;
}

bool KResourceModule::FileExistsWithDifferentCase(const std::string& filePath) {
  // True means the case is right. For a request of "UI/Main.ab" where the disk has "UI/main.ab" on
  // a case-insensitive system, the entry is listed, the final comparison differs and the answer is
  // false. The folder part is taken from the request itself, so only the file name is really
  // compared.
  if (!IsFile(filePath)) return false;
  const fs::path file(filePath);
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string title = file.filename().string();
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  // The folder's entries that match the name when letter case is ignored, as a case-insensitive
  // file system would list them.
  std::vector<std::string> listed;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (lower(e.path().filename().string()) == lower(title)) listed.push_back(e.path().string());
  // Directory iteration has no fixed order; sorting makes the chosen entry the same on every run.
  std::sort(listed.begin(), listed.end());
  if (listed.empty()) {
    Log::Error("FileExistsWithDifferentCase files is null, filePath {0}, directory: {1}, fileTitle: {2}", filePath,
               dir.string(), title);
    return false;
  }
  // Both sides are normalised because on Windows the iterator joins folder and name with a
  // backslash.
  return Slashes(listed.front()) == Slashes(filePath);
}

bool KResourceModule::IsStreamingAssetsExists(const std::string& path) {
  if (OnAndroidDevice()) return KEngineAndroidPlugin::IsAssetExists(path);
  return IsFile(Slashes(ProductPath() + path));
}

std::string KResourceModule::LoadSyncFromStreamingAssets(const std::string& path) {
  auto missing = [&] { return std::runtime_error("Not exist StreamingAssets path: " + path); };
  if (!IsStreamingAssetsExists(path)) throw missing();
  std::optional<std::string> bytes = OnAndroidDevice()
                                         ? KEngineAndroidPlugin::GetAssetBytes(path)
                                         : ReadAllBytes(Slashes(ProductPath() + path));
  // Covers a file that passed the existence test but gave no bytes, so the caller sees the same
  // exception in both cases.
  if (!bytes) throw missing();
  return *std::move(bytes);
}

std::optional<std::string> KResourceModule::ReadAllBytes(const std::string& resPath) {
  // Takes a complete path and adds no prefix. It looks only at the file system, so assets inside
  // an Android package must go through LoadSyncFromStreamingAssets.
  if (!IsFile(resPath)) {
    Log::Error("ReadAllBytes file not found: {0}", resPath);
    return std::nullopt;
  }
  return Util::GetFileBytes(resPath);
}

}  // namespace Halvorn
