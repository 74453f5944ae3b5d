#pragma once
// Where the app's files are: the packaged files shipped inside the app (on Android inside the
// installed package, reached through the Java asset class), the writable document folder, and the
// relative bundle folder "Bundles/<platform>/". The paths are computed once, when Instance first
// constructs the module, and stay for the life of the process. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace Halvorn {

enum class GetResourceFullPathType : int32_t { Invalid = 0, InApp = 1, InDocument = 2 };

// Thin bridge to the Java asset class that reads the package's assets on Android.
class KEngineAndroidPlugin {
 public:
  // Whether the Java class is at hand; raises when it cannot be had (checked once, then kept).
  static bool AndroidHelper();
  static bool IsAssetExists(const std::string& path);
  static std::optional<std::string> GetAssetString(const std::string& path);
  static std::optional<std::string> GetAssetBytes(const std::string& path);

 private:
  static inline bool _helper = false;
};

class KResourceModule {
 public:
  static constexpr const char* PlatformName_Mac = "MacOS";
  static constexpr const char* PlatformName_iOS = "iOS";
  static constexpr const char* PlatformName_Android = "Android";
  static constexpr const char* PlatformName_Windows = "Windows";

  // Document copies take precedence over packaged ones; decided by ResMgr::SetFileSearchStrategy.
  static inline bool UseDocFiles = true;
  static inline bool simulateGameUpdate = false;
  // Cached editor build target ("Android", "iOS", "StandaloneOSX", "StandaloneWindows64", ...).
  static inline std::string _editorActiveBuildTarget;
  // File protocol + DocumentPath; Lua may read and set it.
  static inline std::string DocumentPathWithProtocol;

  // The one instance; the first call stores the flag and computes the paths.
  static KResourceModule& Instance(bool isSimulateGameUpdate = false);
  static bool GetIsSimulateHotUpdate() { return simulateGameUpdate; }
  // Computes every stored path from the engine's application facts (the constructor runs it).
  static void InitResourcePath();

  static std::string BundlesDirName() { return "Bundles"; }
  static std::string BundleOutputPath() { return "Product/BundleOutput"; }
  static std::string ProductRelPath() { return "Product"; }
  static std::string ToolsPath() { return "Tools"; }
  static std::string EditorProductFullPath();
  static std::string EditorToolsFullPath();
  static std::string BuildPlatformName() { return GetBuildPlatformName(); }
  // The persistent data folder (no final "/").
  static std::string GetAppDataPath();
  static std::string DocumentPath();
  static const std::string& ProductPathWithProtocol() { return productPathWithProtocol_; }
  static const std::string& ProductPath() { return productPath_; }
  static const std::string& BundlesPathRelative() { return bundlesPathRelative_; }
  static const std::string& ApplicationPath() { return applicationPath_; }
  static std::string EditorActiveBuildTarget() { return _editorActiveBuildTarget; }
  static std::string GetFileProtocol();
  static std::string GetBuildPlatformName();

  // The found path, or the empty text when the resource is nowhere.
  static std::string GetResourceFullPath(const std::string& filename);
  // Document copy (when UseDocFiles or containDocFiles) before the packaged one.
  static GetResourceFullPathType GetResourceFullPath(const std::string& url, bool withFileProtocol,
                                                     std::optional<std::string>& fullPath, bool containDocFiles);
  static bool TryGetDocumentResourceUrl(const std::string& url, bool withFileProtocol, std::string& newUrl);
  static bool TryGetInAppStreamingUrl(const std::string& url, bool withFileProtocol, std::string& newUrl);
  // Editor: whether the file exists with exactly this letter case.
  static bool FileExistsWithDifferentCase(const std::string& filePath);
  static bool IsStreamingAssetsExists(const std::string& path);
  // A packaged file's bytes; raises "Not exist StreamingAssets path: " + path when it is missing.
  static std::string LoadSyncFromStreamingAssets(const std::string& path);
  // A whole file by path; logs and yields none for a missing file.
  static std::optional<std::string> ReadAllBytes(const std::string& resPath);

 private:
  KResourceModule();
  static inline std::string productPathWithProtocol_;
  static inline std::string productPath_;
  static inline std::string bundlesPathRelative_;
  static inline std::string applicationPath_;
};

// Installs the Lua surface of KResourceModule and KEngineAndroidPlugin; once per process.
void RegisterKResourceModuleLua();

}  // namespace Halvorn
