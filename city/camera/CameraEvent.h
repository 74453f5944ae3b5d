#pragma once
// A multicast notification of the camera components. It starts with one handler that does
// nothing, so raising it never finds it empty. Handlers run in the order added; one added or
// removed while it is raised takes effect from the next raise. Main thread only.
#include <functional>
#include <utility>
#include <vector>

#include "platform/lua/Function.h"

namespace Halvorn::City {

template <class... A>
class CameraEvent {
 public:
  using Handler = std::function<void(A...)>;

  CameraEvent() { Add([](A...) {}); }

  // `source` identifies a Lua handler for RemoveLua.
  int Add(Handler handler, Lua::Function source = {}) {
    entries_.push_back({nextId_, std::move(handler), std::move(source)});
    return nextId_++;
  }
  void Remove(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  // Removes the most recent subscription of this Lua function.
  void RemoveLua(const Lua::Function& fn) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!it->source.IsNil() && it->source == fn) {
        entries_.erase(std::next(it).base());
        return;
      }
  }
  void Invoke(A... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) e.handler(args...);
  }
  int count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    int id;
    Handler handler;
    Lua::Function source;
  };
  std::vector<Entry> entries_;
  int nextId_ = 0;
};

}  // namespace Halvorn::City
