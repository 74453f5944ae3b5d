#pragma once
// The engine's sprite-atlas request notification: when something needs an atlas the engine has
// not loaded, it asks the registered handlers by atlas name and hands them a callback that takes
// the atlas (or none). Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/SpriteAtlas.h"

namespace Engine {

class SpriteAtlasManager {
 public:
  using AtlasCallback = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  using Handler = std::function<void(const std::string& atlasName, AtlasCallback callback)>;

  // Returns an id for removal.
  static int AddAtlasRequested(Handler handler) {
    handlers_().emplace(nextId_, std::move(handler));
    return nextId_++;
  }
  static void RemoveAtlasRequested(int id) { handlers_().erase(id); }
  static size_t HandlerCount() { return handlers_().size(); }

  // The engine asks for an atlas: every handler is called with the name and the callback.
  static void RequestAtlas(const std::string& atlasName, const AtlasCallback& callback) {
    auto copy = handlers_();  // a handler may unregister while being called
    for (auto& [id, h] : copy) h(atlasName, callback);
  }

 private:
  static std::map<int, Handler>& handlers_() {
    static std::map<int, Handler> h;
    return h;
  }
  static inline int nextId_ = 1;
};

}  // namespace Engine
