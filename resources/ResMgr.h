#pragma once
// The resource manager: one object (Instance) with mostly static state. So far it holds the file
// search strategy (whether downloaded files in the document folder take precedence over the
// packaged ones), the static readers and writers of single resource files, the Lua source lookup
// and the per-frame and tear-down entry points that the app calls. The app component's editor
// switches are read through AppEntry::Current() (none before the app component starts). Main
// thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resources/LuaAssetBundleInfo.h"

namespace Engine {
class AssetBundle;
class SpriteAtlas;
}

namespace Halvorn {

class ResMgr {
 public:
  static ResMgr& Instance();

  // --- File search strategy, versions and resource files ---
  static constexpr const char* StageFileName = "stage";
  static constexpr const char* VersionFileName = "version.txt";
  // Not set by the framework; Lua may read and set it.
  static inline std::map<std::string, std::string> I18nList;

  // Sets KResourceModule::UseDocFiles: document copies win only while their stage equals the
  // package's and their version is strictly newer.
  static void SetFileSearchStrategy();
  // In the editor without simulated hot update: assets and Lua come from the project folders.
  static bool IsReadDirect();
  // In the editor with EditorLoadBundle off: bundle-name maps are not read from the config bundle.
  static bool IsReadFromLocal();
  // One file by path relative to the package root / document folder; none when it is nowhere.
  static std::optional<std::string> LoadFileBytes(const std::string& relPath, bool containDocFiles);
  // The packaged copy; raises when it is missing.
  static std::string LoadInAppFileBytes(const std::string& relPath);
  static std::string GetLocalVersion();
  static std::string GetPackageVersion();
  static std::string GetLocalStage();
  static std::string GetPackageStage();
  // Part by part over the first three "."-separated integers (missing parts count 0). A text
  // that does not parse is never newer (warning).
  static bool IsBiggerThan(const std::string& self, const std::string& other);
  static std::string LoadAndUnzipFile(const std::string& relpath);
  static std::string LoadAndUnzipInAppFile(const std::string& relpath);
  // Packaged file -> document folder. A path that would leave the document folder is refused
  // with an error log and nothing is written.
  static void CopyFile(const std::string& relPath);
  static void WriteDocFile(const std::string& relPath, std::string_view content);
  void SetLanguage(const std::string&) {}
  void ChangeLanguage(const std::string&) {}

  // --- Lua sources ---
  // Lua sees this as LUA_VERSION (a macro of the Lua headers in C++).
  static constexpr const char* LuaVersionDir = "v2";
  static constexpr const char* PlainLuaStreamingDir = "LuaPlain";
  static inline bool _IsForceReadLuaDirect = false;

  // The bytes of a Lua source ("name.lua", lower case); `relPath` becomes the file actually read.
  static std::optional<std::string> GetLuaFile(std::string& relPath);
  // Whether a module (name without ".lua") can be found.
  static bool LuaFileExist(const std::string& relPath);
  static bool IsForceReadLuaDirect() { return _IsForceReadLuaDirect; }
  static bool IsPlainLuaDebugEnabled();
  static bool TryGetPlainLuaPath(const std::string& relPath, std::string& plainPath);
  static bool TryGetPlainLuaDocumentPath(const std::string& relPath, std::string& plainPath);
  static bool PlainLuaDocumentFileExists(const std::string& relPath);
  static bool PlainLuaFileExists(const std::string& relPath);
  static std::optional<std::string> GetPlainLuaFile(std::string& relPath);
  // Development lookup of loose Lua files under toCacheDirs (folder -> file pattern), keyed by
  // their dotted path + ".lua"; nothing in the framework calls it.
  static std::optional<std::string> getCachedFiles(std::string& relPath);
  static inline std::map<std::string, std::string> toCacheDirs = {{"Product/LuaBinding/", "*.lua"}};
  static inline std::optional<std::map<std::string, std::string>> cachedLuaFiles;
  // Lua group bundles opened so far, by bundle name; emptied by the resource reset.
  static inline std::map<std::string, LuaAssetBundleInfo> luaBundleInfoCaches;
  // The packaged stage names a production stage.
  static bool IsProductionStage();
  // The plain and development Lua folders run unchecked code: only in debug builds or outside
  // production stages.
  static bool DevelopmentSourcesAllowed();
  // Unloads the open Lua group bundles and forgets them.
  static void ClearLuaBundles();

  // The device path of a bundle file: none (logged) when it is neither packaged nor downloaded.
  static std::optional<std::string> GetBundleDevicePath(const std::string& bundlePath, const std::string& dirName,
                                                        bool isReadDirect, bool useStreaming);

  // --- Configuration bundle ---
  // The bundle "confs" with the bundle-name maps, loaded on first access (none when it cannot be;
  // the next access tries again).
  static std::shared_ptr<Engine::AssetBundle> ConfBundle();
  // Unloads the configuration bundle and drops the cached maps, so the next lookup reads them anew.
  static void ClearBundleConf();

  // --- Entry points that the bundle and queue side fills in ---
  void GCBundle() {}                          // periodic collection of idle bundles
  static void PreLoadGameFiles() {}           // starts loading the UI package bundles
  static void DisposeAll() {}                 // resource reset of a soft restart
  static void ProcessDownloadCompletions() {} // hands finished downloads to the main thread
  static void UpdateQueues() {}               // per-frame step of the load-queue set
  static void DestroyQueues() {}              // tear-down of the load-queue set
  // The atlas behind an engine atlas request; none until assets load from bundles.
  static std::shared_ptr<Engine::SpriteAtlas> GetSpriteAtlas(const std::string&) { return nullptr; }

 private:
  ResMgr() = default;
  static inline std::shared_ptr<Engine::AssetBundle> _ConfBundle;
};

// Installs ResMgr's Lua surface; once per process.
void RegisterResMgrLua();

}  // namespace Halvorn
