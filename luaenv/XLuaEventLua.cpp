// Lua surface of XLuaEvent: Halvorn.XLuaEvent with its static operations and a constructor (an
// instance has no state). CallEvent takes its arguments as one list, as the framework passes them.
#include <mutex>

#include "luaenv/XLuaEvent.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterXLuaEventLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    Lua::Class<XLuaEvent>("Halvorn.XLuaEvent")
        .Constructor<>()
        .StaticMethod("AddEvent", &XLuaEvent::AddEvent)
        .StaticMethod("DelEvent", &XLuaEvent::DelEvent)
        .StaticMethod("Clear", &XLuaEvent::Clear)
        .StaticMethod("CallEvent", [](const std::string& name, std::optional<std::vector<Lua::Value>> args) {
          XLuaEvent::CallEvent(name, args.value_or(std::vector<Lua::Value>{}));
        });
  });
}

}  // namespace Halvorn
