#pragma once
// The six load queues of the resource pipeline, configured once, moved once a frame and torn down
// together: downloads of on-demand files, bundle files (the raw queue on a device, the bundle
// queue for the editor's records), dependency sets, assets, and scene-object creation. All six
// share one cancellation source. Main thread only.
#include <array>

#include "platform/engine/Cancellation.h"
#include "queues/AsyncQueue.h"
#include "queues/AsyncUniqueQueue.h"
#include "queues/IProcessQueue.h"
#include "resources/BundleLoader.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class IResourceQueue {
 public:
  using IProcessQueue = Utility::AsyncQueue::IProcessQueue;
  virtual ~IResourceQueue() = default;
  virtual IProcessQueue& Download() = 0;
  virtual IProcessQueue& Bundle() = 0;
  virtual IProcessQueue& Dep() = 0;
  virtual IProcessQueue& Raw() = 0;
  virtual IProcessQueue& Asset() = 0;
  virtual IProcessQueue& GO() = 0;
  // Starts waiting work in every queue: download, bundle, dependency, asset, raw, creation.
  virtual void Update() = 0;
  // Drops the waiting work of every queue, in the same order; the set stays usable.
  virtual void OnDestroy() = 0;
};

// The item types of the download, bundle-file, dependency, asset and creation queues; the raw
// queue always runs BundleLoader, and is the only queue whose slot count stays at the default.
template <class TDownloader, class TLoader, class TDepLoader, class TALoader, class TGOCreator>
class ResourceQueue : public IResourceQueue {
 public:
  ResourceQueue(int maxDownload, int maxLoad, int maxDep, int maxAsset, int maxGO,
                const Engine::CancellationTokenSource& cancelToken) {
    _downloadUniqueQueue.SetMaxProcessCount(maxDownload);
    _downloadUniqueQueue.SetCancelToken(cancelToken);
    _bundleUniqueQueue.SetMaxProcessCount(maxLoad);
    _bundleUniqueQueue.SetCancelToken(cancelToken);
    _depUniqueQueue.SetMaxProcessCount(maxDep);
    _depUniqueQueue.SetCancelToken(cancelToken);
    _assetUniqueQueue.SetMaxProcessCount(maxAsset);
    _assetUniqueQueue.SetCancelToken(cancelToken);
    _rawUniqueQueue.SetCancelToken(cancelToken);
    _goQueue.SetCancelToken(cancelToken);
    _goQueue.SetMaxProcessCount(maxGO);
  }

  IProcessQueue& Download() override { return _downloadUniqueQueue; }
  IProcessQueue& Bundle() override { return _bundleUniqueQueue; }
  IProcessQueue& Dep() override { return _depUniqueQueue; }
  IProcessQueue& Raw() override { return _rawUniqueQueue; }
  IProcessQueue& Asset() override { return _assetUniqueQueue; }
  IProcessQueue& GO() override { return _goQueue; }

  void Update() override {
    for (IProcessQueue* queue : Queues()) queue->Update();
  }
  void OnDestroy() override {
    for (IProcessQueue* queue : Queues()) queue->OnDestroy();
  }

 private:
  std::array<IProcessQueue*, 6> Queues() {
    return {&_downloadUniqueQueue, &_bundleUniqueQueue, &_depUniqueQueue,
            &_assetUniqueQueue,    &_rawUniqueQueue,    &_goQueue};
  }

  Utility::AsyncQueue::AsyncUniqueQueue<TDownloader> _downloadUniqueQueue;
  Utility::AsyncQueue::AsyncUniqueQueue<TLoader> _bundleUniqueQueue;
  Utility::AsyncQueue::AsyncUniqueQueue<TDepLoader> _depUniqueQueue;
  Utility::AsyncQueue::AsyncUniqueQueue<TALoader> _assetUniqueQueue;
  Utility::AsyncQueue::AsyncUniqueQueue<BundleLoader> _rawUniqueQueue;
  Utility::AsyncQueue::AsyncQueue<TGOCreator> _goQueue;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
