#pragma once
// One unit of work run by a queue. A queue makes each item itself (parameterless constructor),
// calls Init exactly once before anything else, and runs the work only through BeginProcess.
#include <any>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "platform/engine/TimeoutController.h"
#include "queues/IQueueItemSource.h"
#include "queues/LoadQueuePriority.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

enum class QueueItemState : int32_t { InQueue = 0, Processing = 1, Finished = 2, Error = 3 };

class IAsyncQueueItem {
 public:
  virtual ~IAsyncQueueItem() = default;

  virtual LoadQueuePriority Priority() const = 0;
  // Raised by AsyncUniqueQueue when a later request is more urgent.
  virtual void SetPriority(LoadQueuePriority priority) = 0;
  virtual QueueItemState State() const = 0;
  // Set by the queue only to mark an item Error when an exception escaped its processing.
  virtual void SetState(QueueItemState state) = 0;
  bool IsDone() const { return State() == QueueItemState::Finished || State() == QueueItemState::Error; }
  bool IsSuccessDone() const { return State() == QueueItemState::Finished; }
  bool IsProcessing() const { return State() == QueueItemState::Processing; }
  // Name used in the queue's traces.
  virtual std::string ItemName() const = 0;
  virtual bool IsAsync() const = 0;
  virtual void SetIsAsync(bool isAsync) = 0;
  // The work's result, read once the item is done; empty for none. Engine objects stored as
  // std::shared_ptr<Engine::Object> reach callers asking for a derived type (QueueResult.h).
  virtual std::any GetResult() const = 0;

  // Does the work; the item reports Processing from its start until it is done, and is done when
  // the task completes normally (the bool is not used by the queues). A failure ends in Error.
  // The controller is lent for this one processing and stays valid until the task completes.
  virtual Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) = 0;
  // Notice of a further request for the same work, not awaited: an item that needs to wait for
  // something here starts a task of its own and forgets it. An item may finish at once when the
  // new request is synchronous.
  virtual void Touch(bool isAsync, LoadQueuePriority priority) = 0;
  // Set-up with the request; resultType is the result type the caller asked for. May finish the
  // work at once (the queue then never queues the item). The source is valid only during the call.
  virtual void Init(const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                    LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) = 0;
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
