#pragma once
// AsyncUniqueQueue<T>: AsyncQueue<T> where requests for the same work share one item. The key is
// the source's SourcePath (exact, case-sensitive) with the requested result type. A later request
// joins the item in flight: it may move it to a more urgent FIFO, make it finish at once through
// Touch, or (Max) run it now; all of them get the same outcome. The request that added a key
// removes it however it ends. Main thread only.
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "queues/AsyncQueue.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

template <class T>
  requires std::derived_from<T, IAsyncQueueItem> && std::default_initializable<T>
class AsyncUniqueQueue : public AsyncQueue<T> {
  using Base = AsyncQueue<T>;
  using typename Base::Core;
  using typename Base::ItemPtr;
  using ObjectResult = IProcessQueue::ObjectResult;

 public:
  AsyncUniqueQueue() : _itemDict(std::make_shared<ItemDict>()) {}

  void OnDestroy() override {
    Base::OnDestroy();
    _itemDict->items.clear();
    ++_itemDict->generation;
  }

 protected:
  Engine::Task<ObjectResult> EnqueueObject(const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                                           LoadQueuePriority priority, bool isAsync,
                                           const std::type_info& resultType) override {
    return Request(this->core_, _itemDict, source, std::move(cancelToken), priority, isAsync, resultType);
  }

 private:
  using Key = std::pair<std::string, std::type_index>;
  // The path alone: requests for one path with different result types are rare, and hashing the
  // type's name on every look-up would cost as much as the path.
  struct KeyHash {
    size_t operator()(const Key& key) const { return std::hash<std::string>()(key.first); }
  };
  struct ItemDict {
    // Entries come from a pool of their own: look-ups then walk a few packed pages instead of
    // entries scattered among every request's other allocations. The pool keeps what it once
    // held (under a hundred bytes per key in flight at the busiest moment) until the queue goes.
    std::pmr::unsynchronized_pool_resource entries;
    std::pmr::unordered_map<Key, ItemPtr, KeyHash> items{&entries};
    uint64_t generation = 0;  // moves on at each OnDestroy, which drops every key
  };

  // Removes the key of the request that added it, however that request ends. A key that OnDestroy
  // dropped (and a later request may have added again) is not this request's any more.
  class KeyOwner {
   public:
    KeyOwner(std::shared_ptr<ItemDict> dict, const Key& key)
        : dict_(std::move(dict)), generation_(dict_->generation), key_(&key) {}
    KeyOwner(KeyOwner&&) noexcept = default;
    KeyOwner& operator=(KeyOwner&&) = delete;
    ~KeyOwner() {
      if (!dict_ || dict_->generation != generation_) return;
      if (auto it = dict_->items.find(*key_); it != dict_->items.end()) dict_->items.erase(it);
    }

   private:
    std::shared_ptr<ItemDict> dict_;  // null once moved from
    uint64_t generation_;
    const Key* key_;  // the dictionary's own copy, alive while the generation holds
  };

  static Engine::Task<ObjectResult> Request(const std::shared_ptr<Core>& core, const std::shared_ptr<ItemDict>& dict,
                                            const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                                            LoadQueuePriority priority, bool isAsync,
                                            const std::type_info& resultType) {
    try {
      auto& fifo = core->GetQueue(priority);
      Key key(source.SourcePath(), std::type_index(resultType));
      std::string what = QueueLog::TraceOn() ? QueueLog::KeyText(key.first, resultType) : std::string();  // for traces only

      if (auto found = dict->items.find(key); found != dict->items.end()) {
        ItemPtr item = found->second;
        if (Extensions::IsMax(priority)) {
          item->SetPriority(LoadQueuePriority::Max);
          auto processing = Base::ProcessItem(core, item, priority, cancelToken);
          return Base::AfterProcessing(std::move(processing), item, std::move(what));
        }
        if (isAsync && static_cast<int32_t>(priority) > static_cast<int32_t>(item->Priority())) {
          if (QueueLog::TraceOn())
            QueueLog::Trace("queue update priority {0} {1} > {2}",
                            {what, QueueLog::Text(item->Priority()), QueueLog::Text(priority)});
          fifo.push_back(item);  // the old FIFO's entry turns stale
          item->SetPriority(priority);
        }
        item->Touch(isAsync, priority);
        if (QueueLog::TraceOn())
          QueueLog::Trace("touch队列条目 {0} {1} {2} {3} Result {4}",
                          {what, QueueLog::Text(item->IsDone()), QueueLog::Text(item->IsSuccessDone()),
                           Base::ItemTypeName(), QueueLog::Text(item->GetResult())});
        if (item->IsDone()) return Engine::Task<ObjectResult>::FromResult(Base::ResultOf(*item));
        return Base::AfterWaiting(*core, item, std::move(cancelToken), std::move(what));
      }

      if (QueueLog::TraceOn())
        QueueLog::Trace("创建队列条目 {0} {1} {2} isAsync {3}",
                        {what, QueueLog::Text(priority), Base::ItemTypeName(), QueueLog::Text(isAsync)});
      ItemPtr item = Base::CreateItem(source, cancelToken, priority, isAsync, resultType);
      if (item->IsDone()) {
        if (QueueLog::TraceOn()) Base::TraceDone("完成创建队列条目 {0} {1} {2} Result {3}", what, *item);
        return Engine::Task<ObjectResult>::FromResult(Base::ResultOf(*item));
      }
      KeyOwner owner(dict, dict->items.emplace(std::move(key), item).first->first);
      if (Extensions::IsMax(priority)) {
        auto processing = Base::ProcessItem(core, item, priority, cancelToken);
        return Base::AfterProcessing(std::move(processing), std::move(item), std::move(what), std::move(owner));
      }
      fifo.push_back(item);
      return Base::AfterWaiting(*core, std::move(item), std::move(cancelToken), std::move(what), std::move(owner));
    } catch (...) {
      return Engine::Task<ObjectResult>::FromException(std::current_exception());
    }
  }

  std::shared_ptr<ItemDict> _itemDict;
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
