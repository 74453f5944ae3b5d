#pragma once
// A list of callbacks for one kind of event of a UI object (a click, a change). Callbacks run in
// the order they were added; one added or removed while the event runs takes effect next time.
#include <functional>
#include <utility>
#include <vector>

namespace UIPackage {

class EventListener {
 public:
  using Callback = std::function<void()>;

  // Adds a callback; the answer removes it again through Remove.
  int Add(Callback callback) {
    callbacks_.emplace_back(++lastId_, std::move(callback));
    return lastId_;
  }
  void Remove(int id) { std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; }); }
  // The one callback from now on.
  int Set(Callback callback) {
    Clear();
    return Add(std::move(callback));
  }
  void Clear() { callbacks_.clear(); }
  bool IsEmpty() const { return callbacks_.empty(); }
  size_t Count() const { return callbacks_.size(); }
  void Call() const {
    const auto copy = callbacks_;
    for (const auto& [id, callback] : copy)
      if (callback) callback();
  }

 private:
  std::vector<std::pair<int, Callback>> callbacks_;
  int lastId_ = 0;
};

}  // namespace UIPackage
