/*
 * Mimics the timing of bundle downloads and loads without opening a file or taking a dependency
 * reference. Asynchronous items finish after a delay and synchronous loads at once, and no path
 * here ends in Error.
 */
#include "resources/EditorBundleLoader.h"

#include "platform/engine/AssetBundle.h"
#include "queues/LoadQueuePriority.h"
#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

void EditorBundleDownloader::Init(const Utility::AsyncQueue::IQueueItemSource& source,
                                  Engine::CancellationToken cancelToken, LoadQueuePriority priority, bool isAsync,
                                  const std::type_info& resultType) {
  BundleQueueItem::Init(source, std::move(cancelToken), priority, isAsync, resultType);
  // A Max request finishes here; any other stays InQueue until BeginProcess has waited.
  if (!Utility::AsyncQueue::Extensions::IsMax(priority)) return;
  ResMgr::LogBundleInfo("download bundle exist {0} {1}", BundleInfo.BundleName, BundleInfo.DevicePath);
  state_ = QueueItemState::Finished;
}

Engine::Task<bool> EditorBundleDownloader::BeginProcess(Engine::TimeoutController&) {
  co_await ResMgr::CancelAbleFrameDelay(1);
  state_ = QueueItemState::Finished;
  co_return true;
}

Engine::Task<bool> EditorBundleLoader::BeginProcess(Engine::TimeoutController&) {
  if (State() == QueueItemState::Finished) co_return true;
  if (!IsAsync()) {
    LoadBundleSync();
  } else {
    // A Touch may finish the item during this wait; setting Finished again afterwards changes
    // nothing.
    co_await ResMgr::CancelAbleDelay(DelayTime);
    state_ = QueueItemState::Finished;
  }
  co_return State() == QueueItemState::Finished;
}

void EditorBundleLoader::Touch(bool isAsync, LoadQueuePriority) {
  if (!IsAsync() || isAsync) return;
  if (BundleRequest)
    UpdateState(BundleRequest->assetBundle());
  else
    LoadBundleSync();
}

void EditorBundleLoader::LoadBundleSync() { state_ = QueueItemState::Finished; }

// The bundle is ignored, so even a null one counts as success.
void EditorBundleLoader::UpdateState(std::shared_ptr<Engine::AssetBundle>) { state_ = QueueItemState::Finished; }

Engine::Task<bool> EditorDepBundleLoader::BeginProcess(Engine::TimeoutController&) {
  if (State() == QueueItemState::Finished) co_return true;
  if (!IsAsync()) {
    // The state is read right after Forget, so the coroutine body must have run by then; it
    // contains no wait of its own.
    LoadBundleSync().Forget();
  } else {
    co_await ResMgr::CancelAbleDelay(1);
    state_ = QueueItemState::Finished;
  }
  co_return State() == QueueItemState::Finished;
}

void EditorDepBundleLoader::Touch(bool isAsync, LoadQueuePriority) {
  if (IsAsync() && !isAsync) LoadBundleSync().Forget();
}

Engine::Task<void> EditorDepBundleLoader::LoadBundleSync() {
  state_ = QueueItemState::Finished;
  co_return;
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
