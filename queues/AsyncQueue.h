#pragma once
// AsyncQueue<T>: runs work items of one kind under a concurrency limit, fed by four priority
// FIFOs. High goes before Normal within the main slots; Low waits in a lane that runs only while
// no Normal or High work runs; Max runs at once inside Enqueue, outside every limit. The queue
// moves only when its owner calls Update, once a frame. Each request gets its own item; the
// de-duplicating subclass (AsyncUniqueQueue) shares them.
//
// The FIFOs, counters and controller pool live in a core shared with the queue's running
// coroutines, so work still in flight when the owner drops the queue finishes safely.
// Main thread only.
#include <concepts>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <variant>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "platform/engine/TimeoutController.h"
#include "queues/IAsyncQueueItem.h"
#include "queues/IProcessQueue.h"
#include "queues/ItemWaitList.h"
#include "queues/QueueLog.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

template <class T>
  requires std::derived_from<T, IAsyncQueueItem> && std::default_initializable<T>
class AsyncQueue : public IProcessQueue {
 public:
  AsyncQueue() : core_(std::make_shared<Core>()) {}

  int MaxProcessCount() const override { return core_->MaxProcessCount; }
  void SetMaxProcessCount(int count) override { core_->MaxProcessCount = count; }
  int MaxLowProcessCount() const override { return core_->MaxLowProcessCount; }
  void SetMaxLowProcessCount(int count) override { core_->MaxLowProcessCount = count; }
  std::optional<Engine::CancellationTokenSource> CancelToken() const override { return core_->CancelToken; }
  void SetCancelToken(std::optional<Engine::CancellationTokenSource> source) override {
    core_->CancelToken = std::move(source);
  }

  void Update() override {
    Core& c = *core_;
    while (!c._maxPriorityQueue.empty()) PopItem(LoadQueuePriority::Max);
    while (c._currentProcessCount < c.MaxProcessCount) {
      if (!c._highPriorityQueue.empty())
        PopItem(LoadQueuePriority::High);
      else if (!c._normalPriorityQueue.empty())
        PopItem(LoadQueuePriority::Normal);
      else
        break;
    }
    if (c._currentProcessCount != 0) return;
    while (c._currentLowProcessCount < c.MaxLowProcessCount && !c._lowPriorityQueue.empty())
      PopItem(LoadQueuePriority::Low);
  }

  void OnDestroy() override {
    Core& c = *core_;
    c._timeoutControllerQueue.clear();
    c._highPriorityQueue.clear();
    c._normalPriorityQueue.clear();
    c._lowPriorityQueue.clear();
    c._maxPriorityQueue.clear();
  }

 protected:
  using ItemPtr = std::shared_ptr<T>;
  using Fifo = std::deque<ItemPtr>;

  struct Core {
    Fifo _normalPriorityQueue;
    Fifo _highPriorityQueue;
    Fifo _lowPriorityQueue;  // Low and every value that is not Normal, High or Max
    Fifo _maxPriorityQueue;
    std::deque<std::unique_ptr<Engine::TimeoutController>> _timeoutControllerQueue;
    std::optional<Engine::CancellationTokenSource> CancelToken;
    int MaxProcessCount = 10;
    int MaxLowProcessCount = 1;
    int _currentProcessCount = 0;
    int _currentLowProcessCount = 0;
    std::shared_ptr<ItemWaitList> _waitList = std::make_shared<ItemWaitList>();  // requests waiting for items

    Fifo& GetQueue(LoadQueuePriority priority) {
      switch (priority) {
        case LoadQueuePriority::Normal: return _normalPriorityQueue;
        case LoadQueuePriority::High: return _highPriorityQueue;
        case LoadQueuePriority::Max: return _maxPriorityQueue;
        default: return _lowPriorityQueue;
      }
    }

    // A pooled controller, or a new one linked to CancelToken, measuring scaled game time.
    std::unique_ptr<Engine::TimeoutController> GetTimeOutController() {
      if (!_timeoutControllerQueue.empty()) {
        auto controller = std::move(_timeoutControllerQueue.front());
        _timeoutControllerQueue.pop_front();
        return controller;
      }
      if (CancelToken)
        return std::make_unique<Engine::TimeoutController>(CancelToken->Token(), Engine::DelayType::DeltaTime);
      return std::make_unique<Engine::TimeoutController>(Engine::DelayType::DeltaTime);
    }
  };

  Engine::Task<ObjectResult> EnqueueObject(const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                                           LoadQueuePriority priority, bool isAsync,
                                           const std::type_info& resultType) override {
    return Request(core_, source, std::move(cancelToken), priority, isAsync, resultType);
  }

  static ItemPtr CreateItem(const IQueueItemSource& source, const Engine::CancellationToken& cancelToken,
                            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) {
    auto item = std::make_shared<T>();
    item->Init(source, cancelToken, priority, isAsync, resultType);
    return item;
  }

  // Runs the item from the FIFO of `priority`, with that FIFO's kind of slot (none for Max). A
  // done item returns at once; a processing one is waited for (ended early by cancelToken) and
  // nothing is started. An exception that escapes the processing marks the item Error, is logged,
  // and is returned for the caller to pass on; the slot and the controller are given back first.
  static Engine::Task<std::exception_ptr> ProcessItem(const std::shared_ptr<Core>& core, ItemPtr item,
                                                      LoadQueuePriority priority, Engine::CancellationToken cancelToken) {
    if (item->IsDone()) return Engine::Task<std::exception_ptr>::FromResult(nullptr);
    if (item->IsProcessing()) return JoinProcessing(core, std::move(item), std::move(cancelToken));
    std::exception_ptr failure;
    if (auto running = Start(core, std::move(item), priority, failure)) return *running;
    return Engine::Task<std::exception_ptr>::FromResult(failure);
  }

  // co_await: tests IsDone once a frame at the frame point, as long as cancelToken does not fire.
  static ItemWaitList::Awaiter WaitDone(Core& core, const T& item, Engine::CancellationToken cancelToken) {
    return core._waitList->WaitDone(item, std::move(cancelToken));
  }

  // The end of a Max request: the processing's failure passes on, else the item's outcome.
  // `keep` lives as long as the request (the sharing queue's key).
  template <class Keep = std::monostate>
  static Engine::Task<ObjectResult> AfterProcessing(Engine::Task<std::exception_ptr> processing, ItemPtr item,
                                                    std::string what, [[maybe_unused]] Keep keep = {}) {
    if (auto failure = co_await processing) std::rethrow_exception(failure);
    if (QueueLog::TraceOn()) TraceDone("max队列条目 {0} {1} {2} Result {3}", what, *item);
    co_return ResultOf(*item);
  }

  // The end of a queued request: waits for the item, then its outcome; cancelled when
  // cancelToken fires first. `keep` is released before the request's task completes.
  template <class Keep = std::monostate>
  static Engine::Task<ObjectResult> AfterWaiting(Core& core, ItemPtr item, Engine::CancellationToken cancelToken,
                                                 std::string what, Keep keep = {}) {
    if (item->IsDone()) return Engine::Task<ObjectResult>::FromResult(OutcomeOf(*item, what));
    if (cancelToken.IsCancellationRequested()) return Engine::Task<ObjectResult>::FromCanceled(std::move(cancelToken));
    return RequestWait<Keep>::Start(*core._waitList, std::move(item), std::move(what), std::move(keep),
                                    std::move(cancelToken));
  }

  static ObjectResult ResultOf(const T& item) { return {item.IsSuccessDone(), item.GetResult()}; }

  // A waited-for request's outcome, traced.
  static ObjectResult OutcomeOf(const T& item, const std::string& what) {
    if (QueueLog::TraceOn()) TraceDone("完成await队列条目 {0} {1} {2} Result {3}", what, item);
    return ResultOf(item);
  }

  // A queued request in the wait list, in one allocation with the state of the request's task.
  // It keeps itself alive while it waits and the task's copies keep it afterwards; what the
  // request holds (item, key, token) goes before the task completes, as a coroutine frame would.
  template <class Keep>
  class RequestWait final : public ItemWaitList::Waiter {
    struct Held {
      ItemPtr item;
      std::string what;
      [[no_unique_address]] Keep keep;
      Engine::CancellationToken cancelToken;
    };
    using State = Engine::TaskState<ObjectResult>;
    struct Private {};

   public:
    RequestWait(Private, ItemPtr&& item, std::string&& what, Keep&& keep, Engine::CancellationToken&& cancelToken)
        : Waiter(*item), held_(std::in_place, std::move(item), std::move(what), std::move(keep), std::move(cancelToken)) {}

    static Engine::Task<ObjectResult> Start(ItemWaitList& list, ItemPtr&& item, std::string&& what, Keep&& keep,
                                            Engine::CancellationToken&& cancelToken) {
      auto wait = std::make_shared<RequestWait>(Private{}, std::move(item), std::move(what), std::move(keep),
                                                std::move(cancelToken));
      if (!list.Add(*wait, wait->held_->cancelToken))
        return Engine::Task<ObjectResult>::FromCanceled(std::move(wait->held_->cancelToken));
      wait->self_ = wait;
      return Engine::Task<ObjectResult>(std::shared_ptr<State>(wait, &wait->state_));
    }

   private:
    void Done() override {
      auto self = std::move(self_);
      try {
        auto outcome = OutcomeOf(*held_->item, held_->what);
        held_.reset();
        state_.TrySetResult(std::move(outcome));
      } catch (...) {
        held_.reset();
        state_.TrySetException(std::current_exception());
      }
    }
    void Canceled() override {
      auto self = std::move(self_);
      auto token = std::move(held_->cancelToken);
      held_.reset();
      state_.TrySetCanceled(std::move(token));
    }
    void Dropped() override {
      auto self = std::move(self_);
      held_.reset();
      state_.Abandon();
    }

    std::optional<Held> held_;  // empty once the wait ended
    State state_;
    std::shared_ptr<RequestWait> self_;  // while it waits
  };

  static const std::string& ItemTypeName() {
    static const std::string name = QueueLog::TypeName(typeid(T));
    return name;
  }
  // A completion trace: {0} what was asked for, then the item's IsSuccessDone, its type and its
  // result. Callers test QueueLog::TraceOn() first, so nothing is formatted while it is off.
  static void TraceDone(std::string_view pattern, const std::string& what, const T& item) {
    QueueLog::Trace(pattern, {what, QueueLog::Text(item.IsSuccessDone()), ItemTypeName(), QueueLog::Text(item.GetResult())});
  }

  std::shared_ptr<Core> core_;

 private:
  // A slot and a controller, given back however the processing ends (also when the suspended
  // processing is dropped): the controller is reset and pooled, the counter lowered.
  class SlotLease {
   public:
    SlotLease(std::shared_ptr<Core> core, LoadQueuePriority priority)
        : core_(std::move(core)), priority_(priority), controller(core_->GetTimeOutController()) {
      if (priority_ == LoadQueuePriority::Low)
        ++core_->_currentLowProcessCount;
      else if (!Extensions::IsMax(priority_))
        ++core_->_currentProcessCount;
    }
    SlotLease(SlotLease&& other) noexcept = default;
    SlotLease& operator=(SlotLease&&) = delete;
    ~SlotLease() { Return(); }

    void Return() {
      if (!controller) return;
      controller->Reset();
      core_->_timeoutControllerQueue.push_back(std::move(controller));
      if (priority_ == LoadQueuePriority::Low)
        --core_->_currentLowProcessCount;
      else if (!Extensions::IsMax(priority_))
        --core_->_currentProcessCount;
    }

   private:
    std::shared_ptr<Core> core_;
    LoadQueuePriority priority_;

   public:
    std::unique_ptr<Engine::TimeoutController> controller;  // null once returned
  };

  // Takes the slot and a controller and calls BeginProcess. Work still running gives a task that
  // ends with it; work that ended inside the call gives none, its failure (handled) in `failure`.
  static std::optional<Engine::Task<std::exception_ptr>> Start(const std::shared_ptr<Core>& core, ItemPtr item,
                                                               LoadQueuePriority priority, std::exception_ptr& failure) {
    SlotLease lease(core, priority);
    if (QueueLog::TraceOn())
      QueueLog::Trace("Begin Process {0} {1} {2}", {item->ItemName(), QueueLog::Text(priority), ItemTypeName()});
    try {
      Engine::Task<bool> work = item->BeginProcess(*lease.controller);
      if (!work.IsCompleted()) return FinishProcessing(std::move(lease), std::move(item), std::move(work));
      failure = work.GetException();
    } catch (...) {
      failure = std::current_exception();
    }
    lease.Return();
    if (failure) ReportFailure(*item, failure);
    return std::nullopt;
  }

  static Engine::Task<std::exception_ptr> JoinProcessing(std::shared_ptr<Core> core, ItemPtr item,
                                                         Engine::CancellationToken cancelToken) {
    co_await WaitDone(*core, *item, std::move(cancelToken));
    co_return nullptr;
  }

  static Engine::Task<std::exception_ptr> FinishProcessing(SlotLease lease, ItemPtr item, Engine::Task<bool> work) {
    std::exception_ptr failure;
    try {
      co_await work;
    } catch (...) {
      failure = std::current_exception();
    }
    lease.Return();
    if (failure) ReportFailure(*item, failure);
    co_return failure;
  }

  static void ReportFailure(T& item, const std::exception_ptr& failure) {
    if (!item.IsDone()) item.SetState(QueueItemState::Error);
    try {
      std::rethrow_exception(failure);
    } catch (const Engine::OperationCanceledException&) {
      QueueLog::WriteWarning(QueueLog::Format("queue item {0} {1} canceled while processing",
                                              {item.ItemName(), ItemTypeName()}));
    } catch (const std::exception& e) {
      QueueLog::WriteError(QueueLog::Format("queue item {0} {1} failed while processing: {2}",
                                            {item.ItemName(), ItemTypeName(), e.what()}));
    } catch (...) {
      QueueLog::WriteError(QueueLog::Format("queue item {0} {1} failed while processing: unknown error",
                                            {item.ItemName(), ItemTypeName()}));
    }
  }

  static Engine::Task<ObjectResult> Request(const std::shared_ptr<Core>& core, const IQueueItemSource& source,
                                            Engine::CancellationToken cancelToken, LoadQueuePriority priority,
                                            bool isAsync, const std::type_info& resultType) {
    try {
      Fifo& fifo = core->GetQueue(priority);
      std::string path = QueueLog::TraceOn() ? source.SourcePath() : std::string();  // for traces only
      ItemPtr item = CreateItem(source, cancelToken, priority, isAsync, resultType);
      if (item->IsDone()) {
        if (QueueLog::TraceOn()) TraceDone("完成创建队列条目 {0} {1} {2} Result {3}", path, *item);
        return Engine::Task<ObjectResult>::FromResult(ResultOf(*item));
      }
      if (Extensions::IsMax(priority)) {
        auto processing = ProcessItem(core, item, priority, cancelToken);
        return AfterProcessing(std::move(processing), std::move(item), std::move(path));
      }
      fifo.push_back(item);
      return AfterWaiting(*core, std::move(item), std::move(cancelToken), std::move(path));
    } catch (...) {
      return Engine::Task<ObjectResult>::FromException(std::current_exception());
    }
  }

  // Takes the head of one FIFO: a stale entry (done, or processing from another FIFO) is dropped,
  // anything else starts processing without being awaited. Runs synchronously up to the item's
  // first real wait, so its slot is counted before Update tests the counter again.
  void PopItem(LoadQueuePriority priority) {
    Fifo& fifo = core_->GetQueue(priority);
    ItemPtr item = std::move(fifo.front());
    fifo.pop_front();
    if (item->IsDone() || item->IsProcessing()) {
      if (QueueLog::TraceOn())
        QueueLog::Trace("Item isDown {0} {1} {2}", {item->ItemName(), QueueLog::Text(priority), ItemTypeName()});
      return;
    }
    // The item's own failure is marked and logged by Start; anything else reaches the
    // unobserved-exception sink.
    std::exception_ptr failure;
    if (auto running = Start(core_, std::move(item), priority, failure)) running->Forget();
  }
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
