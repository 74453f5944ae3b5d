#pragma once
// A work queue as its owner sees it. The owner configures it once, calls Update once a frame and
// OnDestroy when it tears the queue down. Main thread only.
#include <any>
#include <concepts>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "queues/IQueueItemSource.h"
#include "queues/LoadQueuePriority.h"
#include "queues/QueueResult.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

class IProcessQueue {
 public:
  // (success, result) of one request, the result as the item gave it.
  using ObjectResult = std::pair<bool, std::any>;

  virtual ~IProcessQueue() = default;

  // Main slots for Normal and High work.
  virtual int MaxProcessCount() const = 0;
  virtual void SetMaxProcessCount(int count) = 0;
  // Slots of the low lane.
  virtual int MaxLowProcessCount() const = 0;
  virtual void SetMaxLowProcessCount(int count) = 0;
  // The cancellation source shared by the queue's work (none until set); the time-out
  // controllers lent to items are linked to it.
  virtual std::optional<Engine::CancellationTokenSource> CancelToken() const = 0;
  virtual void SetCancelToken(std::optional<Engine::CancellationTokenSource> source) = 0;

  // Starts waiting work; once a frame.
  virtual void Update() = 0;
  // Drops waiting work and pooled controllers; requests that wait keep waiting until their token
  // fires, work already processing runs on.
  virtual void OnDestroy() = 0;

  // One request: (success, the item's result as TResultT, value-initialised when it is of another
  // type). The task ends with OperationCanceledException when `cancelToken` fires while it waits.
  // Max work runs inside the call, outside every limit; an exception out of its processing passes
  // to the caller.
  template <class TResultT, std::derived_from<IQueueItemSource> TSourceType>
  Engine::Task<std::pair<bool, TResultT>> Enqueue(const TSourceType& source, Engine::CancellationToken cancelToken,
                                                  LoadQueuePriority priority, bool isAsync) {
    auto request = EnqueueObject(source, std::move(cancelToken), priority, isAsync, typeid(TResultT));
    if constexpr (std::is_same_v<TResultT, std::any>) {
      return request;
    } else {
      return Typed<TResultT>(std::move(request));
    }
  }

  // The same request for any result, reduced to its success flag.
  template <std::derived_from<IQueueItemSource> TSourceType>
  Engine::Task<bool> Enqueue(const TSourceType& source, Engine::CancellationToken cancelToken,
                             LoadQueuePriority priority, bool isAsync) {
    return Succeeded(EnqueueObject(source, std::move(cancelToken), priority, isAsync, typeid(std::any)));
  }

 protected:
  // The request with its result type named at run time (what the Enqueue forms call). The source
  // is read only before the first suspension.
  virtual Engine::Task<ObjectResult> EnqueueObject(const IQueueItemSource& source,
                                                   Engine::CancellationToken cancelToken, LoadQueuePriority priority,
                                                   bool isAsync, const std::type_info& resultType) = 0;

 private:
  template <class TResultT>
  static Engine::Task<std::pair<bool, TResultT>> Typed(Engine::Task<ObjectResult> request) {
    ObjectResult result = co_await request;
    co_return std::pair<bool, TResultT>(result.first, ResultAs<TResultT>(result.second));
  }
  static Engine::Task<bool> Succeeded(Engine::Task<ObjectResult> request) { co_return (co_await request).first; }
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
