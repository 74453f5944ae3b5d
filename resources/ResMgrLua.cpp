// Lua surface of ResMgr (Halvorn.ResMgr) as it stands: the file search strategy, the single-file
// readers and writers, the Lua source lookup, bundle requests, dependencies and downloads (the
// awaitable ones as task objects), the typed asset requests, and the resource entry points. GetLuaFile returns the bytes
// (nil when not found) and the path actually used: local bytes, path = ResMgr.GetLuaFile(p).
// The cancellation source of the loads is ResMgr.cancelCts.
#include <stdexcept>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Class.h"
#include "platform/lua/TaskObject.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn {

// In the method entries a lambda stands in where a plain function pointer would not do: an
// overload must be picked, a by-reference result returned, or a false turned into an error. Method
// entries work on a ResMgr object, which scripts get from the Instance property; StaticMethod
// entries need none.
void RegisterResMgrLua() {
  using LQP = LoadQueuePriority;
  // The numbers are written by hand beside the names, so renumbering LoadQueuePriority in C++ has
  // to be repeated here, or a script's High would arrive as another priority. The Lua::Defaults
  // lists below use the C++ enumerator itself and follow such a change unedited.
  Lua::Enum<LQP>("Halvorn.Framework.Utility.AsyncQueue.LoadQueuePriority",
                 {{"Low", 0}, {"Normal", 1}, {"High", 2}, {"Max", 3}});
  RegisterAssetBundleInfoLua();
  RegisterObjectPoolManagerLua();
  // These literals must keep step with the AssetState enumerators in the same way: a script that
  // compares a state with Loaded compares it with 2.
  Lua::Enum<AssetState>("Halvorn.AssetState",
                        {{"Fresh", 0}, {"Loading", 1}, {"Loaded", 2}, {"Error", 3}, {"Released", 4}});
  // StaticField is handed the addresses of these strings, so they must outlive the registration.
  // As plain locals they would be destroyed when this function returns, and a pointer kept by the
  // binding would dangle. Being function statics, they are filled once, on the first call.
  static const std::string stage = ResMgr::StageFileName, version = ResMgr::VersionFileName,
                           luaVersion = ResMgr::LuaVersionDir, plainDir = ResMgr::PlainLuaStreamingDir;
  // The loads' cancellation source: Lua cancels every load in flight through it.
  Lua::Class<Engine::CancellationTokenSource>("Engine.CancellationTokenSource")
      .Method("Cancel", &Engine::CancellationTokenSource::Cancel)
      .Property("IsCancellationRequested", [](const Engine::CancellationTokenSource& s) { return s.IsCancellationRequested(); });
  // Properties backed by a lambda read the member at the moment of access, so a script that
  // fetches cancelCts again sees a source that has since been replaced. Assigning nil to
  // cachedLuaFiles empties the optional, which makes the next getCachedFiles call scan the folders
  // in toCacheDirs again; without that, a change to toCacheDirs after the first scan has no
  // effect. Lua::Defaults supplies the trailing arguments, so an added C++ parameter needs its
  // list checked as well.
  Lua::Class<ResMgr>("Halvorn.ResMgr")
      .StaticProperty("Instance", [] { return &ResMgr::Instance(); })
      .StaticProperty("cancelCts", [] { return ResMgr::cancelCts; })
      .StaticField("StageFileName", &stage)
      .StaticField("VersionFileName", &version)
      .StaticField("I18nList", &ResMgr::I18nList)
      .StaticField("LUA_VERSION", &luaVersion)
      .StaticField("PlainLuaStreamingDir", &plainDir)
      .StaticField("_IsForceReadLuaDirect", &ResMgr::_IsForceReadLuaDirect)
      // File search strategy, versions and resource files
      .StaticMethod("SetFileSearchStrategy", &ResMgr::SetFileSearchStrategy)
      .StaticMethod("IsReadDirect", &ResMgr::IsReadDirect)
      .StaticMethod("IsReadFromLocal", &ResMgr::IsReadFromLocal)
      .StaticMethod("LoadFileBytes", &ResMgr::LoadFileBytes)
      .StaticMethod("LoadInAppFileBytes", &ResMgr::LoadInAppFileBytes)
      .StaticMethod("GetLocalVersion", &ResMgr::GetLocalVersion)
      .StaticMethod("GetPackageVersion", &ResMgr::GetPackageVersion)
      .StaticMethod("GetLocalStage", &ResMgr::GetLocalStage)
      .StaticMethod("GetPackageStage", &ResMgr::GetPackageStage)
      .StaticMethod("IsBiggerThan", &ResMgr::IsBiggerThan)
      .StaticMethod("LoadAndUnzipFile", &ResMgr::LoadAndUnzipFile)
      .StaticMethod("LoadAndUnzipInAppFile", &ResMgr::LoadAndUnzipInAppFile)
      // A refused path is a Lua error, so the caller can tell it from a write.
      .StaticMethod("CopyFile",
                    [](const std::string& relPath) {
                      // The bool is used up here, so a successful call returns nothing to Lua and
                      // a script must not test the result. A refusal of a/b.txt raises the message
                      // CopyFile: refused path "a/b.txt", which a script can catch with pcall.
                      if (!ResMgr::CopyFile(relPath)) throw std::runtime_error("CopyFile: refused path \"" + relPath + "\"");
                    })
      .StaticMethod("WriteDocFile",
                    [](const std::string& relPath, const std::string& content) {
                      // Same contract as CopyFile: no return value on success, an error on
                      // refusal. The message carries the path but not the content.
                      if (!ResMgr::WriteDocFile(relPath, content))
                        throw std::runtime_error("WriteDocFile: refused path \"" + relPath + "\"");
                    })
      .Method("SetLanguage", &ResMgr::SetLanguage)
      .Method("ChangeLanguage", &ResMgr::ChangeLanguage)
      // Lua sources
      .StaticMethod("GetLuaFile",
                    [](std::string relPath) -> std::tuple<std::optional<std::string>, std::string> {
                      // GetLuaFile takes its argument by non-const reference and overwrites it
                      // with the path it settled on. The parameter is therefore a by-value copy
                      // that can be changed here and handed back, since a Lua string cannot be
                      // modified in place.
                      auto bytes = ResMgr::GetLuaFile(relPath);
                      // A nil first value can still come with a changed path: when only the
                      // versioned name is in the map and its bundle fails to open, the path has
                      // already been rewritten. Scripts should test the bytes, not compare the
                      // paths.
                      return {bytes, relPath};
                    })
      .StaticMethod("LuaFileExist", &ResMgr::LuaFileExist)
      .StaticMethod("IsForceReadLuaDirect", &ResMgr::IsForceReadLuaDirect)
      .StaticProperty("LUA_VERSION", [] { return std::string(ResMgr::LuaVersionDir); })
      .StaticField("toCacheDirs", &ResMgr::toCacheDirs)
      .StaticProperty("cachedLuaFiles", [] { return ResMgr::cachedLuaFiles; },
                      [](std::optional<std::map<std::string, std::string>> files) { ResMgr::cachedLuaFiles = std::move(files); })
      // Bundle requests, dependencies and downloads
      .Method("GetAssetBundle", [](ResMgr& m, const std::string& path) { return m.GetAssetBundle(path); })
      .Method("GetAssetBundle",
              [](ResMgr& m, const std::string& path, bool loadAllAssets) { return m.GetAssetBundle(path, loadAllAssets); })
      .Method("LoadBundle", &ResMgr::LoadBundle, Lua::Defaults(false, LQP::Normal))
      .Method("LoadBundleAsync", &ResMgr::LoadBundleAsync, Lua::Defaults(false, LQP::Normal))
      .Method("ReleaseBundle", &ResMgr::ReleaseBundle, Lua::Defaults(false))
      .Method("LoadBundleDependency",
              [](ResMgr& m, const std::string& bundleName, bool isAsync, LQP priority) {
                // The name has two C++ overloads, so its bare address would be ambiguous; the
                // parameter types of the lambda choose the one that takes a bundle name. With both
                // trailing arguments left out, LoadBundleDependency("a") runs as ("a", true,
                // Normal).
                return m.LoadBundleDependency(bundleName, isAsync, priority);
              },
              Lua::Defaults(true, LQP::Normal))
      .Method("LoadBundleDependency",
              [](ResMgr& m, AssetBundleInfo& bundle, bool isAsync, LQP priority) {
                // The overload for a record the script already holds. Its defaults are listed
                // separately from those of the name overload and should stay equal to them, or the
                // same short call would behave differently depending on the type of its first
                // argument.
                return m.LoadBundleDependency(bundle, isAsync, priority);
              },
              Lua::Defaults(true, LQP::Normal))
      .Method("HasBundleDependency", &ResMgr::HasBundleDependency)
      .Method("ReleaseBundleDependency",
              [](ResMgr& m, const std::string& bundleName) { m.ReleaseBundleDependency(bundleName); })
      .Method("ReleaseBundleDependency", [](ResMgr& m, AssetBundleInfo& bundle) { m.ReleaseBundleDependency(bundle); })
      .Method("DownloadDynamicFile", &ResMgr::DownloadDynamicFile, Lua::Defaults(LQP::Normal))
      .Method("DownloadBundleAsync", &ResMgr::DownloadBundleAsync, Lua::Defaults(LQP::Normal))
      .Method("DownloadBundleFromPathAsync", &ResMgr::DownloadBundleFromPathAsync, Lua::Defaults(LQP::Normal))
      .StaticMethod("GetBundleDevicePath", &ResMgr::GetBundleDevicePath)
      .StaticMethod("EnqueueDownloadCompletion", &ResMgr::EnqueueDownloadCompletion)
      // Configuration bundle
      .StaticProperty("ConfBundle", [] { return ResMgr::ConfBundle(); })
      .StaticProperty("BundleManifest", [] { return ResMgr::BundleManifest(); })
      .StaticMethod("ClearBundleConf", &ResMgr::ClearBundleConf)
      // Typed asset requests; the awaitable ones as task objects
      .Method("GetPrefab", &ResMgr::GetPrefab)
      .Method("LoadPrefab", &ResMgr::LoadPrefab)
      .Method("GetPrefabAsync", &ResMgr::GetPrefabAsync, Lua::Defaults(LQP::Normal))
      .Method("ReleasePrefab", &ResMgr::ReleasePrefab, Lua::Defaults(1u))
      .Method("GetSprite", &ResMgr::GetSprite)
      .Method("GetSpriteAsync", &ResMgr::GetSpriteAsync, Lua::Defaults(LQP::Normal))
      .Method("ReleaseSprite", &ResMgr::ReleaseSprite, Lua::Defaults(1u))
      .Method("GetAtlasSprite", &ResMgr::GetAtlasSprite)
      .Method("GetAtlasSpriteAsync", &ResMgr::GetAtlasSpriteAsync, Lua::Defaults(LQP::Normal))
      .Method("ReleaseSpriteAtlas", &ResMgr::ReleaseSpriteAtlas, Lua::Defaults(1u))
      .Method("GetMaterial", &ResMgr::GetMaterial)
      .Method("GetMaterialAsync", &ResMgr::GetMaterialAsync)
      .Method("ReleaseMaterial", &ResMgr::ReleaseMaterial, Lua::Defaults(1u))
      .Method("GetTexture", &ResMgr::GetTexture)
      .Method("GetTexture2DAsync", &ResMgr::GetTexture2DAsync, Lua::Defaults(LQP::Normal))
      .Method("ReleaseTexture", &ResMgr::ReleaseTexture, Lua::Defaults(1u))
      .Method("GetTextAsset", &ResMgr::GetTextAsset)
      .Method("GetText", &ResMgr::GetText)
      .Method("ReleaseTextAsset", &ResMgr::ReleaseTextAsset, Lua::Defaults(1u))
      .Method("GetAudioClip", &ResMgr::GetAudioClip)
      .Method("GetScriptableObject", &ResMgr::GetScriptableObject)
      .Method("GetScriptableObjectAsync", &ResMgr::GetScriptableObjectAsync, Lua::Defaults(LQP::Normal))
      .Method("ReleaseScriptableObject", &ResMgr::ReleaseScriptableObject, Lua::Defaults(1u))
      .Method("GetGameObjectAsync", &ResMgr::GetGameObjectAsync, Lua::Defaults(LQP::Normal))
      .Method("Instantiate", &ResMgr::Instantiate)
      .Method("LoadSpriteAtlas", &ResMgr::LoadSpriteAtlas)
      .Method("LoadTextureSync", &ResMgr::LoadTextureSync, Lua::Defaults(LQP::Normal))
      .StaticMethod("CancelAbleDelay", &ResMgr::CancelAbleDelay)
      .StaticMethod("CancelAbleFrameDelay", &ResMgr::CancelAbleFrameDelay)
      // Resource entry points
      .Method("GCBundle", &ResMgr::GCBundle)
      .StaticMethod("PreLoadGameFiles", &ResMgr::PreLoadGameFiles)
      .StaticMethod("DisposeAll", &ResMgr::DisposeAll)
      .StaticMethod("ProcessDownloadCompletions", &ResMgr::ProcessDownloadCompletions);
}

}  // namespace Halvorn
