/*
 * Holds the defaults that the concrete bundle items build on, the text form of their states, and
 * the bridge from engine operations to awaitable tasks.
 */
#include "resources/BundleQueueItem.h"

#include "platform/engine/AssetBundle.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

Engine::Task<bool> BundleQueueItem::BeginProcess(Engine::TimeoutController&) {
  return Engine::Task<bool>::FromResult(false);
}

void BundleQueueItem::Touch(bool, LoadQueuePriority) {}

// Puts state_ back to InQueue, so a derived Init must call this before it sets Finished or Error
// itself.
void BundleQueueItem::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
                           LoadQueuePriority priority, bool isAsync, const std::type_info&) {
  BundleInfo = dynamic_cast<const BundleRawInfo&>(source);
  CancelToken = std::move(cancelToken);
  priority_ = priority;
  state_ = QueueItemState::InQueue;
  isAsync_ = isAsync;
}

std::string StateText(QueueItemState state) {
  switch (state) {
    case QueueItemState::InQueue: return "InQueue";
    case QueueItemState::Processing: return "Processing";
    case QueueItemState::Finished: return "Finished";
    case QueueItemState::Error: return "Error";
  }
  // Reached only by a value outside the named states, which is printed as its number.
  return std::to_string(static_cast<int32_t>(state));
}

Engine::Task<void> AwaitOperation(const std::shared_ptr<Engine::AsyncOperation>& operation,
                                  Engine::CancellationToken token) {
  // A finished operation completes normally even if the token has already fired, because the token
  // is not consulted on this path.
  if (operation->isDone()) return Engine::Task<void>::CompletedTask();
  Engine::TaskCompletionSource<void> done;
  operation->OnCompleted([done]() mutable { done.TrySetResult(); });
  return Engine::AttachExternalCancellation(done.Task(), std::move(token));
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
