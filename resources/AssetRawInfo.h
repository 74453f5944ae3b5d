#pragma once
// The source of an asset request and of a scene-object creation request on the load queues: the
// asset name as the handle was made with it (the asset queue's sharing key), the record of the
// bundle that holds it, the handle that asked, and whether the asset comes with its sub-assets.
// A small value, copied into the work item.
#include <any>
#include <memory>
#include <string>

#include "queues/IQueueItemSource.h"

namespace Engine {
class AssetBundle;
class AssetType;
class GameObjectTemplate;
}  // namespace Engine

namespace Halvorn {
class AssetBundleInfo;
class ICachedAsset;
}  // namespace Halvorn

namespace Halvorn::Framework::ResAssets::LoadHelper {

class AssetRawInfo : public Utility::AsyncQueue::IQueueItemSource {
 public:
  AssetRawInfo() = default;
  // `assetType` is the handle's asset type (the type the engine is asked for). The handle is held
  // weakly: it owns this record, and a work item may outlive it.
  AssetRawInfo(std::string assetPath, std::shared_ptr<AssetBundleInfo> bundleInfo,
               std::weak_ptr<ICachedAsset> assetInfo, bool loadSubAssets, const Engine::AssetType* assetType);

  std::string SourcePath() const override { return sourcePath_; }
  // The sub-asset flag, as a bool.
  std::any OtherArgs() const override { return _loadSubAssets; }
  // The record's bundle while the record is loaded (reading that writes the record's trace),
  // else none.
  std::shared_ptr<Engine::AssetBundle> ab() const;
  // The handle's scene-object template, or none.
  std::shared_ptr<Engine::GameObjectTemplate> GO() const;
  const std::shared_ptr<AssetBundleInfo>& BundleInfo() const { return _bundleInfo; }
  const Engine::AssetType* AssetType() const { return assetType_; }
  void SetAssetInfo(std::weak_ptr<ICachedAsset> assetInfo) { _assetInfo = std::move(assetInfo); }

 private:
  std::string sourcePath_;
  std::shared_ptr<AssetBundleInfo> _bundleInfo;
  std::weak_ptr<ICachedAsset> _assetInfo;
  bool _loadSubAssets = false;
  const Engine::AssetType* assetType_ = nullptr;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
