/*
 * Resolves a request's bundle and scene-object template at the moment of use: the bundle comes
 * from the shared record, the template from the weakly held handle.
 */
#include "resources/AssetRawInfo.h"

#include "platform/engine/AssetBundle.h"
#include "resources/AssetBundleInfo.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

AssetRawInfo::AssetRawInfo(std::string assetPath, std::shared_ptr<AssetBundleInfo> bundleInfo,
                           std::weak_ptr<ICachedAsset> assetInfo, bool loadSubAssets,
                           const Engine::AssetType* assetType)
    : sourcePath_(std::move(assetPath)), _bundleInfo(std::move(bundleInfo)), _assetInfo(std::move(assetInfo)),
      _loadSubAssets(loadSubAssets), assetType_(assetType) {}

std::shared_ptr<Engine::AssetBundle> AssetRawInfo::ab() const {
  if (!_bundleInfo || !_bundleInfo->Loaded()) return nullptr;
  return _bundleInfo->ab;
}

std::shared_ptr<Engine::GameObjectTemplate> AssetRawInfo::GO() const {
  // The lock keeps the handle alive through the GetGo call; a handle already gone gives no
  // template.
  auto handle = _assetInfo.lock();
  return handle ? handle->GetGo() : nullptr;
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
