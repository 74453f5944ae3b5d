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

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "platform/engine/TimeoutController.h"
#include "queues/IAsyncQueueItem.h"
#include "queues/IProcessQueue.h"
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
  static Engine::Task<std::exception_ptr> ProcessItem(std::shared_ptr<Core> core, ItemPtr item,
                                                      LoadQueuePriority priority, Engine::CancellationToken cancelToken) {
    if (item->IsDone()) co_return nullptr;
    if (item->IsProcessing()) {
      co_await WaitDone(item, std::move(cancelToken));
      co_return nullptr;
    }
    std::exception_ptr failure;
    {
      SlotLease lease(core, priority);
      if (QueueLog::TraceOn())
        QueueLog::Trace("Begin Process {0} {1} {2}", {item->ItemName(), QueueLog::Text(priority), ItemTypeName()});
      try {
        co_await item->BeginProcess(*lease.controller);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) ReportFailure(*item, failure);
    co_return failure;
  }

  // Polls IsDone once a frame at the frame point, as long as cancelToken does not fire.
  static Engine::Task<void> WaitDone(ItemPtr item, Engine::CancellationToken cancelToken) {
    while (!item->IsDone()) co_await Engine::DelayFrame(1, cancelToken);
  }

  static ObjectResult ResultOf(const T& item) { return {item.IsSuccessDone(), item.GetResult()}; }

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
  struct SlotLease {
    SlotLease(std::shared_ptr<Core> c, LoadQueuePriority p)
        : core(std::move(c)), priority(p), controller(core->GetTimeOutController()) {
      if (priority == LoadQueuePriority::Low)
        ++core->_currentLowProcessCount;
      else if (!Extensions::IsMax(priority))
        ++core->_currentProcessCount;
    }
    ~SlotLease() {
      controller->Reset();
      core->_timeoutControllerQueue.push_back(std::move(controller));
      if (priority == LoadQueuePriority::Low)
        --core->_currentLowProcessCount;
      else if (!Extensions::IsMax(priority))
        --core->_currentProcessCount;
    }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    std::shared_ptr<Core> core;
    LoadQueuePriority priority;
    std::unique_ptr<Engine::TimeoutController> controller;
  };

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

  static Engine::Task<ObjectResult> Request(std::shared_ptr<Core> core, const IQueueItemSource& source,
                                            Engine::CancellationToken cancelToken, LoadQueuePriority priority,
                                            bool isAsync, const std::type_info& resultType) {
    Fifo& fifo = core->GetQueue(priority);
    std::string path = QueueLog::TraceOn() ? source.SourcePath() : std::string();  // for traces only
    ItemPtr item = CreateItem(source, cancelToken, priority, isAsync, resultType);
    if (item->IsDone()) {
      if (QueueLog::TraceOn()) TraceDone("完成创建队列条目 {0} {1} {2} Result {3}", path, *item);
      co_return ResultOf(*item);
    }
    if (Extensions::IsMax(priority)) {
      if (auto failure = co_await ProcessItem(core, item, priority, cancelToken)) std::rethrow_exception(failure);
      if (QueueLog::TraceOn()) TraceDone("max队列条目 {0} {1} {2} Result {3}", path, *item);
      co_return ResultOf(*item);
    }
    fifo.push_back(item);
    co_await WaitDone(item, std::move(cancelToken));
    if (QueueLog::TraceOn()) TraceDone("完成await队列条目 {0} {1} {2} Result {3}", path, *item);
    co_return ResultOf(*item);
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
    // The item's own failure is already marked and logged; anything else reaches the
    // unobserved-exception sink.
    ProcessItem(core_, std::move(item), priority, {}).Forget();
  }
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
