// ResMgr's Lua source lookup: the plain folders and the development folders (only in debug builds
// or outside production stages, since they run code nobody checked), the "filetobundle" map of
// the configuration bundle, and the Lua group bundles, each opened once; plus the configuration
// bundle itself.
#include <filesystem>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"
#include "resources/LuaAssetBundleInfo.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

namespace fs = std::filesystem;

// With the error_code overload a missing or unreadable path simply yields false instead of
// throwing out of a lookup.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// "Product/Lua/" + relPath, then "Product/Lua/v2/" + relPath, relative to the working folder.
std::optional<std::string> DirectLuaPath(const std::string& relPath) {
  for (std::string p : {std::string("Product/Lua/") + relPath,
                        std::string("Product/Lua/") + ResMgr::LuaVersionDir + "/" + relPath})
    if (IsFile(p)) return p;
  return std::nullopt;
}

bool DirectMode() { return ResMgr::IsReadDirect() || ResMgr::_IsForceReadLuaDirect; }

}  // namespace

bool ResMgr::IsProductionStage() {
  if (!KResourceModule::IsStreamingAssetsExists(StageFileName)) return false;
  return LoadInAppFileBytes(StageFileName).find("Production") != std::string::npos;
}

// The debug flag is tested first, so the stage file is consulted only in non-debug builds. There
// it is read again on each call, as the answer is not cached.
bool ResMgr::DevelopmentSourcesAllowed() { return Engine::Application::isDebugBuild || !IsProductionStage(); }

// Sources are tried in order: plain folders, direct files, then the bundle map. A miss in one
// falls through to the next, but once a direct file is found its read result is final and the
// bundles are not asked.
std::optional<std::string> ResMgr::GetLuaFile(std::string& relPath) {
  const bool development = DevelopmentSourcesAllowed();
  if (development && IsPlainLuaDebugEnabled()) {
    if (auto bytes = GetPlainLuaFile(relPath)) return bytes;
  }
  const AppEntry* app = AppEntry::Current();
  if (development && DirectMode() && !(app && app->EditorLoadLuaFromBundleAsset)) {
    if (auto p = DirectLuaPath(relPath)) {
      relPath = *p;
      return Util::GetFileBytes(*p);
    }
  }
  auto map = BundleConfig::LuaFileMap();
  if (!map) return std::nullopt;
  auto it = map->find(BundleConfig::ToLower(relPath));
  if (it == map->end()) {
    // Second try, under the version folder: for UI/Main.lua the first lookup uses ui/main.lua and
    // this one v2/ui/main.lua. On a hit relPath becomes this lower-case key, and the bundle record
    // is then asked for that name; on a first-try hit relPath keeps the caller's spelling.
    std::string key = BundleConfig::ToLower(std::string(LuaVersionDir) + "/" + relPath);
    it = map->find(key);
    if (it == map->end()) return std::nullopt;
    relPath = key;
  }
  const std::string& value = it->second;
  // Only the part before the first slash names the bundle: a value of core/x gives lgame/core. A
  // value without a slash is used whole, because substr accepts npos as its length.
  const std::string bundleName = "lgame/" + value.substr(0, value.find('/'));
  auto cached = luaBundleInfoCaches.find(bundleName);
  if (cached == luaBundleInfoCaches.end()) {
    LuaAssetBundleInfo record(DirectMode(), false, bundleName);
    // A bundle that failed to open is not remembered: the next lookup tries again.
    if (!record.ab) return std::nullopt;
    cached = luaBundleInfoCaches.emplace(bundleName, std::move(record)).first;
  }
  return cached->second.GetLuaFile(relPath);
}

// Takes the name without its extension. A hit in the map is enough for true; no bundle is opened,
// so GetLuaFile can still come back empty for the same file.
bool ResMgr::LuaFileExist(const std::string& relPath) {
  const std::string name = relPath + ".lua";
  const bool development = DevelopmentSourcesAllowed();
  if (development && IsPlainLuaDebugEnabled() && (PlainLuaDocumentFileExists(name) || PlainLuaFileExists(name)))
    return true;
  if (development && DirectMode()) return DirectLuaPath(name).has_value();
  auto map = BundleConfig::LuaFileMap();
  if (!map) return false;
  return map->count(BundleConfig::ToLower(name)) ||
         map->count(BundleConfig::ToLower(std::string(LuaVersionDir) + "/" + name));
}

std::optional<std::string> ResMgr::getCachedFiles(std::string& relPath) {
  // The scan runs once and its result is kept, even when it is empty. Files created later stay
  // unknown until cachedLuaFiles is emptied.
  if (!cachedLuaFiles) {
    cachedLuaFiles.emplace();
    for (const auto& [folder, pattern] : toCacheDirs) {
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) continue;
      const std::string suffix = pattern.size() > 1 ? pattern.substr(1) : std::string();
      for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().generic_string();
        if (!suffix.empty() && !file.ends_with(suffix)) continue;
        // With folder Product/Lua and pattern *.lua, the file Product/Lua/ui/Main.lua becomes
        // /ui/Main, then .ui.Main, then ui.Main, and is stored as ui.Main.lua. Callers must ask
        // for that dotted form in the same letter case.
        std::string key = file;
        if (key.starts_with(folder)) key.erase(0, folder.size());
        if (!suffix.empty()) key.erase(key.size() - suffix.size());
        for (char& c : key)
          if (c == '/' || c == '\\') c = '.';
        key.erase(0, key.find_first_not_of('.'));
        cachedLuaFiles->emplace(key + ".lua", file);  // the first file of a key stays
      }
    }
  }
  auto found = cachedLuaFiles->find(relPath);
  if (found == cachedLuaFiles->end()) return std::nullopt;
  relPath = found->second;
  return Util::GetFileBytes(relPath);
}

// Opened on first use and then shared. A failure is not remembered, so each later call tries, and
// logs, again.
std::shared_ptr<Engine::AssetBundle> ResMgr::ConfBundle() {
  if (!_ConfBundle) {
    const std::string name = "confs";
    try {
      if (auto file = GetBundleDevicePath(name, name, false, false))
        _ConfBundle = Engine::AssetBundle::LoadFromFile(*file, Util::Offset(name));
    } catch (const std::exception& e) {  // no packaged-file access on this platform
      Log::Error("the configuration bundle {0} could not be looked up: {1}", name, e.what());
    }
    if (!_ConfBundle) Log::Error("the configuration bundle {0} could not be loaded", name);
  }
  return _ConfBundle;
}

// Other holders of the shared pointer are left with an unloaded bundle. The next ConfBundle call
// opens the file anew.
void ResMgr::ClearBundleConf() {
  if (_ConfBundle) {
    _ConfBundle->Unload(true);
    _ConfBundle.reset();
  }
  BundleConfig::Reset();
}

// Unloading comes before the clear because the records are the way to reach the bundles.
void ResMgr::ClearLuaBundles() {
  for (auto& [name, record] : luaBundleInfoCaches)
    if (record.ab) record.ab->Unload(true);
  luaBundleInfoCaches.clear();
}

}  // namespace Halvorn
