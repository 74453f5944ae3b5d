// Lua surface of the bundle records (Halvorn.AssetBundleInfo), their source value
// (Halvorn.Framework.ResAssets.LoadHelper.BundleRawInfo), the load types, and the engine bundle
// as records hand it out (Engine.AssetBundle). Lua makes a record with
// Halvorn.AssetBundleInfo.New(bundleName, dirName): owned by the resource manager, with its
// current cancellation token. The token, the owner, the handle list and the engine's request are
// not reachable from Lua.
#include "platform/engine/AssetBundle.h"
#include "platform/lua/Class.h"
#include "platform/lua/TaskObject.h"
#include "resources/AssetBundleInfo.h"
#include "resources/ResMgr.h"

namespace Halvorn {

// Scripts find everything here by its string name, so the strings are a contract of their own:
// renaming a C++ member only changes the member pointer beside it, while changing a string breaks
// the scripts that use it.
void RegisterAssetBundleInfoLua() {
  using Framework::ResAssets::LoadHelper::BundleRawInfo;
  // These literals repeat the values of AssetBundleLoadType and nothing compares the two, so a
  // value renumbered or added in the enum has to be changed here as well.
  Lua::Enum<AssetBundleLoadType>("Halvorn.AssetBundleLoadType",
                                 {{"BundleResource", 0}, {"StreamingAssets", 1}, {"Online", 2}});

  // Unload goes straight to the engine bundle, not through AssetBundleInfo::Release, which also
  // takes the handles out of their registries and gives the dependency references back.
  Lua::Class<Engine::AssetBundle>("Engine.AssetBundle")
      .Base<Engine::Object>()
      .Property("bundleName", [](const Engine::AssetBundle& b) { return b.bundleName(); })
      .Property("isUnloaded", [](const Engine::AssetBundle& b) { return b.isUnloaded(); })
      .Method("GetAllAssetNames", &Engine::AssetBundle::GetAllAssetNames)
      .Method("Contains", &Engine::AssetBundle::Contains)
      .Method("Unload", &Engine::AssetBundle::Unload);

  Lua::Class<BundleRawInfo>("Halvorn.Framework.ResAssets.LoadHelper.BundleRawInfo")
      .Constructor<std::string, std::string, std::optional<std::string>, bool>()
      .Field("BundleName", &BundleRawInfo::BundleName)
      .Field("BundlePath", &BundleRawInfo::BundlePath)
      .Field("DevicePath", &BundleRawInfo::DevicePath)
      .Field("BundleOffset", &BundleRawInfo::BundleOffset)
      .Field("IsDynamic", &BundleRawInfo::IsDynamic);

  // Refers to the map itself, not a copy, so the address passed to StaticField stays valid for the
  // life of the process.
  static const auto& extensions = AssetBundleInfo::AssetType2Extensions;
  // Some state is bound twice: LoadType, useStreaming and isReadDirect go through the accessors,
  // while _loadType, _useStreaming and _isReadDirect name the raw members and bypass the setters.
  // Member pointers carry no default arguments, so Lua::Defaults lists them in parameter order:
  // LoadBundle() runs as LoadBundle(false, true, Normal) and takes one reference, which
  // ReleaseAssetInfo() with its default of 1 gives back.
  Lua::Class<AssetBundleInfo>("Halvorn.AssetBundleInfo")
      .StaticMethod("New",
                    [](const std::string& bundlePath, const std::string& dirName) {
                      // The record must be created as a shared_ptr because CreateAssetInfo calls
                      // shared_from_this, which throws on an object without one. The token is
                      // fetched on each call, so a record gets the one current when it is made.
                      // The lambda stores the record nowhere itself; the returned pointer keeps it
                      // alive.
                      return std::make_shared<AssetBundleInfo>(bundlePath, dirName, ResMgr::cancelCts.Token(),
                                                               &ResMgr::Instance());
                    })
      .StaticField("AssetType2Extensions", &extensions)
      .StaticMethod("GetDownloadingList", &AssetBundleInfo::GetDownloadingList)
      .StaticMethod("GetLoadingList", &AssetBundleInfo::GetLoadingList)
      .Property("isReadDirect", &AssetBundleInfo::isReadDirect, &AssetBundleInfo::SetIsReadDirect)
      .Property("LoadType", &AssetBundleInfo::LoadType, &AssetBundleInfo::SetLoadType)
      .Property("useStreaming", &AssetBundleInfo::useStreaming, &AssetBundleInfo::SetUseStreaming)
      .Property("Loaded", &AssetBundleInfo::Loaded)
      .Property("Released", &AssetBundleInfo::Released)
      .Method("UpdatePath", &AssetBundleInfo::UpdatePath)
      .Method("DownloadBundleAsync", &AssetBundleInfo::DownloadBundleAsync,
              Lua::Defaults(true, LoadQueuePriority::Normal))
      .Method("LoadBundle", &AssetBundleInfo::LoadBundle, Lua::Defaults(false, true, LoadQueuePriority::Normal))
      .Method("RetainAssetInfo", &AssetBundleInfo::RetainAssetInfo)
      .Method("ReleaseAssetInfo", &AssetBundleInfo::ReleaseAssetInfo, Lua::Defaults(1u))
      .Method("RetainDep", &AssetBundleInfo::RetainDep)
      .Method("ReleaseDep", &AssetBundleInfo::ReleaseDep)
      .Method("ResetState", &AssetBundleInfo::ResetState)
      .Method("Release", &AssetBundleInfo::Release, Lua::Defaults(false))
      .Method("UnloadDependency", &AssetBundleInfo::UnloadDependency)
      .Method("UnloadBundle", &AssetBundleInfo::UnloadBundle)
      .Field("_isReadDirect", &AssetBundleInfo::_isReadDirect)
      .Field("DownloadFinish", &AssetBundleInfo::DownloadFinish)
      .Field("DepLoadFinish", &AssetBundleInfo::DepLoadFinish)
      .Field("BundleLoadFinish", &AssetBundleInfo::BundleLoadFinish)
      .Field("BundleReleased", &AssetBundleInfo::BundleReleased)
      .Field("_loadType", &AssetBundleInfo::_loadType)
      .Field("_useStreaming", &AssetBundleInfo::_useStreaming)
      .Field("BundleName", &AssetBundleInfo::BundleName)
      .Field("BundlePath", &AssetBundleInfo::BundlePath)
      .Field("DevicePath", &AssetBundleInfo::DevicePath)
      .Field("BundleInfo", &AssetBundleInfo::BundleInfo)
      .Field("refCount", &AssetBundleInfo::refCount)
      .Field("ab", &AssetBundleInfo::ab)
      .Field("bundleName", &AssetBundleInfo::bundleName)
      .Field("UnloadAt", &AssetBundleInfo::UnloadAt);
}

}  // namespace Halvorn
