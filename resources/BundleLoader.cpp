/*
 * Opens a bundle file and settles the item from what was opened. A load that is not cancelled ends
 * in UpdateState, whether it began in Init, BeginProcess or Touch, and that method alone stores
 * the bundle and chooses between Finished and Error. BundleRequest is shared by the asynchronous
 * path and LoadBundleSync, so a synchronous caller can take over an open already under way.
 */
#include "resources/BundleLoader.h"

#include "platform/engine/AssetBundle.h"
#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

namespace {
bool Live(const std::shared_ptr<Engine::AssetBundle>& bundle) { return bundle && !bundle->IsDestroyed(); }
}  // namespace

std::any BundleLoader::GetResult() const {
  if (!Bundle) return {};
  // The conversion fixes the type held by the any: any_cast matches types exactly, so readers must
  // ask for a shared_ptr to Engine::Object, not to AssetBundle.
  return std::shared_ptr<Engine::Object>(Bundle);
}

void BundleLoader::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
                        LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) {
  BundleQueueItem::Init(source, std::move(cancelToken), priority, isAsync, resultType);
  if (!IsAsync()) LoadBundleSync();
}

Engine::Task<bool> BundleLoader::BeginProcess(Engine::TimeoutController&) {
  if (Utility::AsyncQueue::Extensions::IsMax(Priority())) {
    LoadBundleSync();
    co_return IsSuccessDone();
  }
  state_ = QueueItemState::Processing;
  if (!IsAsync() || !BundleInfo.DevicePath) {
    LoadBundleSync();
    co_return IsSuccessDone();
  }
  auto request = Engine::AssetBundle::LoadFromFileAsync(*BundleInfo.DevicePath, BundleInfo.BundleOffset);
  // Stored before the wait so that a Touch arriving meanwhile finds the request instead of opening
  // the file again.
  BundleRequest = request;
  try {
    co_await AwaitOperation(request, CancelToken);
  } catch (const Engine::OperationCanceledException&) {
    // The engine's open runs on after the wait is abandoned (a reset unloads everything first):
    // nobody will take what it opens, so it unloads that itself.
    std::weak_ptr<Engine::AssetBundleCreateRequest> weak = request;
    // The callback holds the request weakly, because a strong reference kept by the request itself
    // would be a cycle.
    request->OnCompleted([weak] {
      if (auto done = weak.lock())
        if (auto bundle = done->assetBundle(); Live(bundle)) bundle->Unload(true);
    });
    throw;
  }
  UpdateState(request->assetBundle());
  co_return IsSuccessDone();
}

void BundleLoader::LoadBundleSync() {
  ResMgr::LogBundleInfo("Begin Sync load bundle {0} {1}", BundleInfo.DevicePath, BundleInfo.BundleOffset);
  if (BundleRequest) {
    UpdateState(BundleRequest->assetBundle());
  } else if (BundleInfo.DevicePath) {
    UpdateState(Engine::AssetBundle::LoadFromFile(*BundleInfo.DevicePath, BundleInfo.BundleOffset));
  } else {
    UpdateState(nullptr);  // found nowhere: nothing to open
  }
}

void BundleLoader::UpdateState(std::shared_ptr<Engine::AssetBundle> bundle) {
  // When Touch has settled the item during the wait, BeginProcess arrives here afterwards; the
  // live bundle and its state then stay as they are. A destroyed bundle does not count and is
  // replaced.
  if (Live(Bundle)) return;
  Bundle = std::move(bundle);
  state_ = Live(Bundle) ? QueueItemState::Finished : QueueItemState::Error;
}

void BundleLoader::Touch(bool isAsync, LoadQueuePriority) {
  ResMgr::LogBundleInfo("Try Touch BundleLoader {0} {1} {2} {3}", BundleInfo.BundleName, BundleRequest != nullptr,
                        IsAsync(), isAsync);
  if (!IsAsync() || isAsync) return;
  ResMgr::LogBundleInfo("Begin Touch BundleLoader {0} {1}", BundleInfo.BundleName, BundleRequest != nullptr);
  LoadBundleSync();
  ResMgr::LogBundleInfo("End Touch BundleLoader {0}", StateText(State()));
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
