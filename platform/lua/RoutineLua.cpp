#include "platform/lua/RoutineLua.h"

#include "platform/engine/Routine.h"
#include "platform/lua/Class.h"

namespace Lua {

namespace {

// A yielded value reaches Lua as the class it was yielded as; a shared value stays alive while
// Lua holds it.
Pushed PushCurrent(const Engine::Coroutine& co, lua_State* L) {
  const Engine::RoutineValue& v = co.Current();
  const detail::ClassInfo* cls = v ? detail::ClassByType(v.Type()) : nullptr;
  if (!cls) {
    lua_pushnil(L);
    return {1};
  }
  detail::PushReference(L, v.Object().get(), cls, v.Object());
  return {1};
}

}  // namespace

void RegisterRoutineLua() {
  Class<Engine::Coroutine>("Engine.Coroutine")
      .Property("IsRunning", &Engine::Coroutine::IsRunning)
      .Property("Current", &PushCurrent);
}

}  // namespace Lua
