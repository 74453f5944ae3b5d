#include "platform/ui/ListScrolled.h"

#include <map>
#include <memory>

namespace UIPackage {

namespace {

struct Handlers {
  std::map<int, std::function<void()>> byId;
  int next = 0;
};

// Shared, so a remover that outlives the process's statics does no harm.
const std::shared_ptr<Handlers>& All() {
  static const auto all = std::make_shared<Handlers>();
  return all;
}

}  // namespace

std::function<void()> ListScrolled::Subscribe(std::function<void()> handler) {
  const int id = All()->next++;
  All()->byId.emplace(id, std::move(handler));
  return [weak = std::weak_ptr<Handlers>(All()), id] {
    if (auto all = weak.lock()) all->byId.erase(id);
  };
}

void ListScrolled::Raise() {
  const auto copy = All()->byId;  // a handler may subscribe or unsubscribe
  for (const auto& [id, handler] : copy)
    if (handler) handler();
}

size_t ListScrolled::Count() { return All()->byId.size(); }

}  // namespace UIPackage
