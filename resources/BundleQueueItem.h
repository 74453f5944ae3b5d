#pragma once
// The common base of the three bundle work items (file load, dependency load, download). An item
// serves every concurrent request for one bundle in a de-duplicating queue; the queue makes it,
// calls Init once, then BeginProcess, and Touch for each further request. Main thread only.
#include <any>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "queues/IAsyncQueueItem.h"
#include "resources/BundleRawInfo.h"

namespace Engine {
class AsyncOperation;
}

namespace Halvorn::Framework::ResAssets::LoadHelper {

using Utility::AsyncQueue::LoadQueuePriority;
using Utility::AsyncQueue::QueueItemState;

class BundleQueueItem : public Utility::AsyncQueue::IAsyncQueueItem {
 public:
  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority priority) override { priority_ = priority; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState state) override { state_ = state; }
  std::string ItemName() const override { return BundleInfo.BundleName; }
  bool IsAsync() const override { return isAsync_; }
  void SetIsAsync(bool isAsync) override { isAsync_ = isAsync; }
  std::any GetResult() const override { return {}; }

  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;
  // The source must be a BundleRawInfo (std::bad_cast otherwise).
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;

  BundleRawInfo BundleInfo;
  Engine::CancellationToken CancelToken;

 protected:
  LoadQueuePriority priority_ = LoadQueuePriority::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
  bool isAsync_ = true;
};

// The state as the traces print it ("Finished").
std::string StateText(QueueItemState state);

// Completes when the engine operation is done; ends with OperationCanceledException as soon as
// `token` fires (the operation itself runs on).
Engine::Task<void> AwaitOperation(const std::shared_ptr<Engine::AsyncOperation>& operation,
                                  Engine::CancellationToken token);

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
