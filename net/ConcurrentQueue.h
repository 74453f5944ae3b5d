#pragma once
// A first-in first-out queue that any thread may fill and the main thread drains.
#include <deque>
#include <mutex>
#include <optional>

namespace Halvorn {

template <class T>
class ConcurrentQueue {
 public:
  void Enqueue(T value) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(value));
  }
  std::optional<T> TryDequeue() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }
  bool IsEmpty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

}  // namespace Halvorn
