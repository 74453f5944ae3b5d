#pragma once
// The record of one resource bundle: where its file lies on the device, its three load stages
// (download of an on-demand bundle, the bundle file, the bundles it depends on) run on the shared
// load queues, the loaded engine bundle, the references callers hold and the deadline after
// which an unreferenced bundle may be unloaded, and the asset handles made from it.
//
// Counting: every LoadBundle takes one reference, whatever its outcome; the stages never change
// the count; only the retain and release operations do, and the count never goes below zero (an
// excess release is clamped and logged). The deadline moves only with Touch and ReleaseAssetInfo.
// Release(true) unloads: the bundle goes with its objects, the handles leave their registries,
// the dependency references are given back, and the record never delivers a bundle again (loads
// in flight end with none and unload what they receive).
//
// Records are held by std::shared_ptr (a load in flight keeps its record alive). The owner (the
// resource manager, which lives as long as the app) is not owned; the configuration and
// manifest records have none and skip their dependency stage. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "queues/LoadQueuePriority.h"
#include "resources/BundleRawInfo.h"
#include "resources/ResourcePath.h"

namespace Engine {
class AssetBundle;
class GameObjectTemplate;
}  // namespace Engine

namespace Halvorn {

using Framework::Utility::AsyncQueue::LoadQueuePriority;

class AssetBundleInfo;
template <class T>
class AssetInfo;  // the handle of one asset of one type in one bundle

enum class AssetBundleLoadType : int32_t { BundleResource = 0, StreamingAssets = 1, Online = 2 };

class ICachedAsset;

// The owner of the per-type registries of asset handles; `type` is the handle's asset type and
// selects the registry.
class ICachedAssetSource {
 public:
  virtual ~ICachedAssetSource() = default;
  // An absent name is no error.
  virtual void CommitDelAssetCache(std::type_index type, const std::string& name) = 0;
  // A name already registered raises std::invalid_argument.
  virtual void CommitAddAssetCache(std::type_index type, const std::string& name,
                                   std::shared_ptr<ICachedAsset> asset) = 0;
};

// What a record and the queue items ask of the asset handles made from it.
class ICachedAsset {
 public:
  virtual ~ICachedAsset() = default;
  virtual void DelFromCache(ICachedAssetSource& source) = 0;
  virtual void AddToCache(ICachedAssetSource& source) = 0;
  // The scene-object template the handle holds, or none.
  virtual std::shared_ptr<Engine::GameObjectTemplate> GetGo() const = 0;
};

class IDependencyLoader {
 public:
  virtual ~IDependencyLoader() = default;
  virtual Engine::Task<bool> LoadBundleDependency(AssetBundleInfo& bundle, bool isAsync, LoadQueuePriority priority) = 0;
  virtual Engine::Task<bool> LoadBundleDependency(const std::string& bundleName, bool isAsync,
                                                  LoadQueuePriority priority) = 0;
  virtual void ReleaseBundleDependency(AssetBundleInfo& bundle) = 0;
  virtual void ReleaseBundleDependency(const std::string& bundleName) = 0;
};

// The owner of the records.
class IAssetBundleSource : public IDependencyLoader, public ICachedAssetSource {};

// The bundle holders: these records and the Lua source bundles.
class IAssetBundleInfo {
 public:
  virtual ~IAssetBundleInfo() = default;
  virtual bool useStreaming() const = 0;
  virtual void SetUseStreaming(bool value) = 0;
  virtual bool isReadDirect() const = 0;
  virtual void SetIsReadDirect(bool value) = 0;
  virtual void UpdatePath() = 0;
  // The bundle, or none on failure.
  virtual Engine::Task<std::shared_ptr<Engine::AssetBundle>> LoadBundle(bool fromDep, bool isAsync,
                                                                        LoadQueuePriority priority) = 0;
  virtual void UnloadBundle() = 0;
  virtual void ResetState() = 0;
};

class AssetBundleInfo : public IAssetBundleInfo, public std::enable_shared_from_this<AssetBundleInfo> {
 public:
  // Asset type name -> the extensions under which assets of that type are stored in bundles.
  static inline const std::map<std::string, std::vector<std::string>> AssetType2Extensions = {
      {"GameObjectTemplate", {"prefab"}},
      {"Sprite", {"png", "jpg"}},
      {"Material", {"mat"}},
      {"SpriteAtlas", {"spriteatlas"}},
      {"Texture2D", {"png", "jpg"}},
      {"RuntimeAnimatorController", {"animator"}},
      {"PlayableAsset", {"playable"}},
      {"AudioClip", {"mp3"}},
  };

  // `bundlePath` is the bundle name, `dirName` the asset path or folder that led to it.
  AssetBundleInfo(std::string bundlePath, std::string dirName, Engine::CancellationToken _cancelToken,
                  IAssetBundleSource* _dataSource);

  bool isReadDirect() const override { return _isReadDirect; }
  void SetIsReadDirect(bool value) override;
  AssetBundleLoadType LoadType() const { return _loadType; }
  void SetLoadType(AssetBundleLoadType value);
  bool useStreaming() const override { return _useStreaming; }
  void SetUseStreaming(bool value) override;
  // All three stages succeeded (traced).
  bool Loaded() const;
  bool Released() const { return BundleReleased; }

  // Recomputes DevicePath and BundleInfo.
  void UpdatePath() override;
  // Takes one reference (also on failure) and runs the missing stages; a later call after a
  // failure resumes at the stage that failed.
  Engine::Task<std::shared_ptr<Engine::AssetBundle>> LoadBundle(bool fromDep, bool isAsync,
                                                                LoadQueuePriority priority) override;
  // The bundle (synchronously) and then all its assets; the count is as before.
  void LoadAllAssets();
  Engine::Task<void> LoadAllAssetsAsync();
  // The stages alone (the `fromDep` flags are not used).
  Engine::Task<bool> DownloadBundleAsync(bool isAsync, LoadQueuePriority priority);
  Engine::Task<bool> DoLoadBundleByQueue(bool fromDep, bool isAsync, LoadQueuePriority priority);
  Engine::Task<bool> DoLoadDepBundle(bool fromDep, bool isAsync, LoadQueuePriority priority);

  void RetainAssetInfo();
  void RetainDep();
  void RetainRefCount(bool fromDep);
  // The deadline: 30 seconds of scaled frame time from now.
  void Touch();
  void ReleaseAssetInfo(uint32_t _refCount);
  void ReleaseDep();
  // false: one reference back, as ReleaseDep; true: unloads (the count is kept).
  void Release(bool Unload);
  bool CanUnload(float CurTime) const { return CurTime > UnloadAt && refCount == 0; }
  // Back to fresh without unloading anything; the count is kept.
  void ResetState() override;
  // Drops every handle of CachedAsset from the owner's registries.
  void UnloadBundle() override;
  // Gives the dependency references back through the owner, once per successful dependency stage.
  void UnloadDependency();
  // Whether this record's dependency stage is running now.
  bool DependencyStageRunning() const { return _depStageRunning > 0; }
  // Whether this record's bundle-file stage is running now (waiting for the shared file load).
  bool BundleStageRunning() const { return _bundleStageRunning > 0; }

  // The handle of asset `name` of type T of this bundle, listed in CachedAsset and registered
  // with the owner, whose registry then holds it (without an owner, the caller is its only
  // holder). AssetInfo<T> must be complete where this is used.
  template <class T>
  std::shared_ptr<AssetInfo<T>> CreateAssetInfo(const std::string& name, bool loadAllAsset) {
    auto handle = std::make_shared<AssetInfo<T>>(name, shared_from_this(), loadAllAsset);
    CachedAsset.push_back(std::static_pointer_cast<ICachedAsset>(handle));
    if (dataSource) handle->AddToCache(*dataSource);
    return handle;
  }

  static std::string GetDownloadingList() { return {}; }
  static std::string GetLoadingList() { return {}; }

  bool _isReadDirect = false;
  bool DownloadFinish = false;
  bool DepLoadFinish = false;
  bool BundleLoadFinish = false;
  bool BundleReleased = false;
  AssetBundleLoadType _loadType = AssetBundleLoadType::Online;
  bool _useStreaming = false;
  ResourcePath BundleName;
  ResourcePath BundlePath;
  std::optional<std::string> DevicePath;
  Framework::ResAssets::LoadHelper::BundleRawInfo BundleInfo;
  uint32_t refCount = 0;
  std::shared_ptr<Engine::AssetBundle> ab;
  std::string bundleName;
  float UnloadAt = 0.f;
  Engine::CancellationToken cancelToken;
  IAssetBundleSource* dataSource = nullptr;
  // Held weakly: a handle holds its record, and the registry that owns the handle lets it go when
  // the record unloads.
  std::vector<std::weak_ptr<ICachedAsset>> CachedAsset;

 private:
  // Unloads a bundle received after the record was released, unless a live record of the same
  // bundle holds it or waits for it from the same shared load.
  void DropBundle();
  int _depStageRunning = 0;
  int _bundleStageRunning = 0;
};

// Installs the Lua surface of the bundle records; once per process (ResMgr's registration does).
void RegisterAssetBundleInfoLua();

}  // namespace Halvorn
