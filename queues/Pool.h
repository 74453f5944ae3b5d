#pragma once
// An unbounded stack that makes its own items and tells them when they are handed out and taken
// back. It does not check for an item returned twice: callers return each item once. Main thread
// only, no lock.
#include <concepts>
#include <memory>
#include <vector>

#include "queues/IPoolCallback.h"

namespace Halvorn {

template <class T>
  requires std::derived_from<T, IPoolCallback> && std::default_initializable<T>
class Pool {
 public:
  // The item returned last, or a new one; either way told OnReuse.
  std::shared_ptr<T> Get() {
    std::shared_ptr<T> item;
    if (pool.empty()) {
      item = std::make_shared<T>();
    } else {
      item = std::move(pool.back());
      pool.pop_back();
    }
    item->OnReuse();
    return item;
  }

  void Put(std::shared_ptr<T> item) {
    item->OnReturn();
    pool.push_back(std::move(item));
  }

 private:
  std::vector<std::shared_ptr<T>> pool;
};

}  // namespace Halvorn
