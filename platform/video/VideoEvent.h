#pragma once
// A player notice: handlers added and removed by id. A handler removed while the notice is being
// delivered is not called any more; one added then waits for the next notice.
#include <functional>
#include <utility>
#include <vector>

namespace Video {

template <class... Args>
class VideoEvent {
 public:
  using Handler = std::function<void(Args...)>;
  int Add(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void Remove(int id) {
    for (auto& h : handlers_)
      if (h.first == id) h.second = nullptr;
    std::erase_if(handlers_, [&](const auto& h) { return h.first == id; });
  }
  size_t Count() const { return handlers_.size(); }
  void Invoke(Args... args) {
    const int last = lastId_;
    std::vector<int> ids;
    for (const auto& h : handlers_) ids.push_back(h.first);
    for (int id : ids) {
      if (id > last) break;
      for (auto& h : handlers_) {
        if (h.first != id) continue;
        Handler copy = h.second;  // the handler may remove itself
        if (copy) copy(args...);
        break;
      }
    }
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

}  // namespace Video
