#pragma once
// AsyncUniqueQueue<T>: AsyncQueue<T> where requests for the same work share one item. The key is
// the source's SourcePath (exact, case-sensitive) with the requested result type. A later request
// joins the item in flight: it may move it to a more urgent FIFO, make it finish at once through
// Touch, or (Max) run it now; all of them get the same outcome. The request that added a key
// removes it however it ends. Main thread only.
#include <functional>
#include <memory>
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
    _itemDict->clear();
  }

 protected:
  Engine::Task<ObjectResult> EnqueueObject(const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                                           LoadQueuePriority priority, bool isAsync,
                                           const std::type_info& resultType) override {
    return Request(this->core_, _itemDict, source, std::move(cancelToken), priority, isAsync, resultType);
  }

 private:
  using Key = std::pair<std::string, std::type_index>;
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<std::string>()(key.first) * 31 + key.second.hash_code();
    }
  };
  using ItemDict = std::unordered_map<Key, ItemPtr, KeyHash>;

  // Removes the key of the request that added it, however that request ends. A key that OnDestroy
  // dropped and a later request added again belongs to that request and stays.
  struct KeyOwner {
    std::shared_ptr<ItemDict> dict;
    Key key;
    const T* item;
    ~KeyOwner() {
      auto it = dict->find(key);
      if (it != dict->end() && it->second.get() == item) dict->erase(it);
    }
  };

  static std::string KeyText(const Key& key, const std::type_info& resultType) {
    return QueueLog::KeyText(key.first, resultType);
  }

  static Engine::Task<ObjectResult> Request(std::shared_ptr<Core> core, std::shared_ptr<ItemDict> dict,
                                            const IQueueItemSource& source, Engine::CancellationToken cancelToken,
                                            LoadQueuePriority priority, bool isAsync,
                                            const std::type_info& resultType) {
    auto& fifo = core->GetQueue(priority);
    Key key(source.SourcePath(), std::type_index(resultType));

    if (auto found = dict->find(key); found != dict->end()) {
      ItemPtr item = found->second;
      if (Extensions::IsMax(priority)) {
        item->SetPriority(LoadQueuePriority::Max);
        if (auto failure = co_await Base::ProcessItem(core, item, priority, cancelToken))
          std::rethrow_exception(failure);
        if (QueueLog::TraceOn()) Base::TraceDone("max队列条目 {0} {1} {2} Result {3}", KeyText(key, resultType), *item);
        co_return Base::ResultOf(*item);
      }
      if (isAsync && static_cast<int32_t>(priority) > static_cast<int32_t>(item->Priority())) {
        if (QueueLog::TraceOn())
          QueueLog::Trace("queue update priority {0} {1} > {2}",
                          {KeyText(key, resultType), QueueLog::Text(item->Priority()), QueueLog::Text(priority)});
        fifo.push_back(item);  // the old FIFO's entry turns stale
        item->SetPriority(priority);
      }
      item->Touch(isAsync, priority).Forget();
      if (QueueLog::TraceOn())
        QueueLog::Trace("touch队列条目 {0} {1} {2} {3} Result {4}",
                        {KeyText(key, resultType), QueueLog::Text(item->IsDone()), QueueLog::Text(item->IsSuccessDone()),
                         Base::ItemTypeName(), QueueLog::Text(item->GetResult())});
      if (item->IsDone()) co_return Base::ResultOf(*item);
      co_await Base::WaitDone(item, std::move(cancelToken));
      if (QueueLog::TraceOn()) Base::TraceDone("完成await队列条目 {0} {1} {2} Result {3}", KeyText(key, resultType), *item);
      co_return Base::ResultOf(*item);
    }

    if (QueueLog::TraceOn())
      QueueLog::Trace("创建队列条目 {0} {1} {2} isAsync {3}", {KeyText(key, resultType), QueueLog::Text(priority),
                                                             Base::ItemTypeName(), QueueLog::Text(isAsync)});
    ItemPtr item = Base::CreateItem(source, cancelToken, priority, isAsync, resultType);
    if (item->IsDone()) {
      if (QueueLog::TraceOn()) Base::TraceDone("完成创建队列条目 {0} {1} {2} Result {3}", KeyText(key, resultType), *item);
      co_return Base::ResultOf(*item);
    }
    dict->emplace(key, item);
    KeyOwner owner{dict, std::move(key), item.get()};
    if (Extensions::IsMax(priority)) {
      if (auto failure = co_await Base::ProcessItem(core, item, priority, cancelToken)) std::rethrow_exception(failure);
      if (QueueLog::TraceOn())
        Base::TraceDone("max队列条目 {0} {1} {2} Result {3}", KeyText(owner.key, resultType), *item);
      co_return Base::ResultOf(*item);
    }
    fifo.push_back(item);
    co_await Base::WaitDone(item, std::move(cancelToken));
    if (QueueLog::TraceOn())
      Base::TraceDone("完成await队列条目 {0} {1} {2} Result {3}", KeyText(owner.key, resultType), *item);
    co_return Base::ResultOf(*item);
  }

  std::shared_ptr<ItemDict> _itemDict;
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
