#pragma once
// A persistent multicast event of the engine's UI (a button's click, for instance): listeners
// run in the order added; one added or removed while it is raised takes effect next time.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine::Events {

class UnityEvent {
 public:
  using Listener = std::function<void()>;
  // The id removes it again.
  uint64_t AddListener(Listener listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void RemoveListener(uint64_t id) { std::erase_if(listeners_, [&](const auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke() const {
    auto copy = listeners_;
    for (auto& [id, l] : copy)
      if (l) l();
  }

 private:
  std::vector<std::pair<uint64_t, Listener>> listeners_;
  uint64_t lastId_ = 0;
};

}  // namespace Engine::Events
