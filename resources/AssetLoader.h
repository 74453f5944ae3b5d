#pragma once
// Loads one asset of a loaded bundle for an asset handle, on the de-duplicating asset queue: all
// concurrent requests of one handle for one result type share one loader. The asset is looked
// up under a fixed sequence of in-bundle names (see SearchPaths), one engine load at a time; a
// synchronous request finishes inside Init, and a synchronous request that meets a running
// asynchronous search (Touch) loads at once. The first result stored is the result for good.
// Main thread only.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "queues/IAsyncQueueItem.h"
#include "resources/AssetRawInfo.h"

namespace Engine {
class Asset;
class AssetType;
}  // namespace Engine

namespace Halvorn::Framework::ResAssets::LoadHelper {

using Utility::AsyncQueue::LoadQueuePriority;
using Utility::AsyncQueue::QueueItemState;

// The result type of a request of an asset with all its sub-assets.
using AssetArray = std::vector<std::shared_ptr<Engine::Asset>>;

class AssetLoader : public Utility::AsyncQueue::IAsyncQueueItem {
 public:
  static constexpr const char* AssetPathPrefix = "assets/bundleresources/";
  // Exact asset type name -> the extensions tried, in order, for a name without one.
  static const std::map<std::string, std::vector<std::string>>& AssetType2Extensions();

  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority priority) override { priority_ = priority; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState state) override { state_ = state; }
  std::string ItemName() const override { return SourceInfo.SourcePath(); }
  bool IsAsync() const override { return isAsync_; }
  void SetIsAsync(bool isAsync) override { isAsync_ = isAsync; }
  // The asset as std::shared_ptr<Engine::Object>, or the AssetArray of a sub-asset request;
  // empty until found.
  std::any GetResult() const override { return AssetObject; }

  // The source must be an AssetRawInfo (std::bad_cast otherwise). A result type of AssetArray
  // asks for the asset with its sub-assets.
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  // A synchronous request meeting an asynchronous item loads now.
  void Touch(bool isAsync, LoadQueuePriority priority) override;

  virtual void LoadAssetSync();
  // One try of the search: the engine's load of `assetPath` from the record's bundle; empty
  // while the record has no loaded bundle.
  std::any DoLoadAsset(const std::string& assetPath);
  Engine::Task<std::any> DoLoadAssetAsync(std::string assetPath);
  // Stores a try's outcome unless a result is stored already: Finished for a hit, Error for none.
  void UpdateState(std::any assetObject);

  // The in-bundle names tried, in order: the prefixed lower-case name with each extension of the
  // type (or ".asset" for a data-asset subclass) when it has none, the name itself, then its
  // file name. Every try but the last ends the search on a hit.
  std::vector<std::string> SearchPaths() const;

  // The type the engine loads; none for a sub-asset request (every object of the name).
  const Engine::AssetType* AssetType = nullptr;
  std::any AssetObject;
  AssetRawInfo SourceInfo;
  bool LoadAllSubAsset = false;

 private:
  // A result that ends the search before its last try. An empty sub-asset list does not: the
  // sheet may still be found by its file name.
  static bool Hit(const std::any& result);

  LoadQueuePriority priority_ = LoadQueuePriority::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
  bool isAsync_ = true;
  Engine::CancellationToken _cancelToken;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
