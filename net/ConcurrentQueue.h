#pragma once
// A first-in first-out queue that any thread may fill and the main thread drains. It counts the
// bytes its items hold (QueuedBytes of each; nothing for types without one), so a producer can
// be refused once too much waits.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace Halvorn {

template <class T>
size_t QueuedBytes(const T&) {
  return 0;
}

template <class T>
class ConcurrentQueue {
 public:
  void Enqueue(T value) {
    std::lock_guard lock(mutex_);
    bytes_ += QueuedBytes(value);
    items_.push_back(std::move(value));
  }
  // Enqueues unless the bytes waiting would then exceed `maxBytes`; false when refused.
  bool TryEnqueue(T value, size_t maxBytes) {
    const size_t cost = QueuedBytes(value);
    std::lock_guard lock(mutex_);
    if (cost > maxBytes - std::min(bytes_, maxBytes)) return false;
    bytes_ += cost;
    items_.push_back(std::move(value));
    return true;
  }
  std::optional<T> TryDequeue() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    bytes_ -= QueuedBytes(v);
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
  size_t Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    bytes_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
  size_t bytes_ = 0;
};

}  // namespace Halvorn
