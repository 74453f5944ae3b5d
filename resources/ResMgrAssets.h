#pragma once
// The generic asset requests of ResMgr. Include this (not only ResMgr.h) to call them.
#include <memory>
#include <string>

#include "platform/engine/EngineLog.h"
#include "resources/AssetInfo.h"
#include "resources/BundleConfig.h"
#include "resources/ResMgr.h"

namespace Halvorn {

template <class T>
std::shared_ptr<AssetInfo<T>> ResMgr::GetAssetInfoFromCache(const std::string& name) {
  auto& registry = SAssetDict<T>::Loaded();
  auto it = registry.find(name);
  // Only AssetInfo<T>::AddToCache enters this registry, always with itself.
  return it == registry.end() ? nullptr : std::static_pointer_cast<AssetInfo<T>>(it->second);
}

template <class T>
std::shared_ptr<T> ResMgr::GetAsset(const std::string& name, LoadQueuePriority priority, bool loadAllAsset) {
  if (Framework::ResAssets::LoadHelper::ResourcePath<T>::IsDynamicPath(name)) {
    Log::Error("动态资源只能使用异步接口{0}\n {1}", name, LuaTraceback().value_or(""));
    return nullptr;
  }
  if (auto handle = GetAssetInfoFromCache<T>(name)) {
    if (handle->State == AssetState::Loaded) {
      handle->RetainAsset(true);  // what the handle's get does for a loaded asset, without a task
      return handle->Asset;
    }
    handle->GetAsset(true, false, priority).Forget();
    return handle->Asset;
  }
  auto record = LoadBundle(name, false, priority);
  if (record && record->Loaded()) {
    // The bundle load may have made the handle (a waiting asynchronous get resumed): its asset
    // is loaded synchronously too, so a loadable asset is never answered with none.
    if (auto handle = GetAssetInfoFromCache<T>(name)) {
      if (handle->State != AssetState::Loaded) handle->LoadAsset(false, priority).Forget();
      return handle->Asset;
    }
    auto handle = record->template CreateAssetInfo<T>(name, loadAllAsset);
    handle->GetAsset(false, false, priority).Forget();
    return handle->Asset;
  }
  Engine::EngineLog::LogError("尝试加载不存在的资源:" + name);
  return nullptr;
}

template <class T>
Engine::Task<std::shared_ptr<T>> ResMgr::GetAssetAsync(std::string name, LoadQueuePriority priority,
                                                       bool loadAllAsset) {
  if (auto handle = GetAssetInfoFromCache<T>(name)) co_return co_await handle->GetAsset(true, true, priority);
  auto record = co_await LoadBundleAsync(name, false, priority);
  if (!record || !record->Loaded() || record->BundleReleased) co_return nullptr;
  auto handle = GetAssetInfoFromCache<T>(name);
  if (!handle) handle = record->template CreateAssetInfo<T>(name, loadAllAsset);
  co_return co_await handle->GetAsset(false, true, priority);
}

template <class T>
void ResMgr::ReleaseAssetByName(const std::string& name, uint32_t refCount) {
  if (refCount == 0) return;
  if (auto handle = GetAssetInfoFromCache<T>(name)) return handle->ReleaseAsset(refCount);
  if (auto record = GetAssetBundleInfo(name, true, false)) record->ReleaseAssetInfo(refCount);
}

}  // namespace Halvorn
