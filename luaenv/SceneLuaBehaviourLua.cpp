// Lua surface of the scene-configured component LuaBehaviour.LuaBehaviour: its module path, its
// table, and the module and declaration-block readers. It comes from templates, so Lua gets no
// constructor.
#include <mutex>

#include "luaenv/SceneLuaBehaviour.h"
#include "platform/lua/Class.h"

namespace LuaBehaviour {

void RegisterSceneLuaBehaviourLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    Lua::Class<LuaBehaviour>("LuaBehaviour.LuaBehaviour")
        .Base<Engine::Component>()
        .Field("behaviourName", &LuaBehaviour::behaviourName)
        .Property("luaTable", [](const LuaBehaviour& b) { return Lua::Value(b.luaTable); })
        .Method("CallScript", &LuaBehaviour::CallScript)
        .StaticMethod("FiledLoader", &LuaBehaviour::FiledLoader);
  });
}

}  // namespace LuaBehaviour
