// Calls into functions of Lua modules.
#include "core/Debuger.h"
#include "core/LuaHooks.h"
#include "core/Util.h"
#include "platform/lua/Stack.h"
#include "platform/lua/Value.h"

namespace Halvorn {

std::optional<std::vector<Lua::Value>> Util::CallScriptMethod(const std::string& luaPath, const std::string& func,
                                                              const std::vector<Lua::Value>& args) {
  Lua::Value module = LuaHooks::ImportModule(luaPath);
  Debuger::Assert(module.GetType() == Lua::Value::Type::Table, "{0} Script Must Return Lua Table with functions!", luaPath);
  return CallMethod(module.As<Lua::Table>(), func, args);
}

std::optional<std::vector<Lua::Value>> Util::CallMethod(const Lua::Table& table, const std::string& func,
                                                        const std::vector<Lua::Value>& args) {
  Lua::Value fn = table.GetPath(func);
  // A missing function is no error. The empty optional tells it apart from a function that ran and
  // returned nothing, which gives an empty vector.
  if (fn.GetType() != Lua::Value::Type::Function) return std::nullopt;
  // A call with a run-time number of arguments, through the binding's traceback handler.
  const Lua::Function f = fn.As<Lua::Function>();
  lua_State* L = f.L();
  Lua::detail::CallScope scope(Lua::detail::CoreOf(L));
  const int top = lua_gettop(L);
  // The size test comes first, so the cast to int can't overflow. The 3 extra slots cover the
  // handler, the function and one spare.
  if (args.size() > 100000 || !lua_checkstack(L, static_cast<int>(args.size()) + 3)) throw Lua::Error("Lua stack overflow");
  // The handler must lie below the function: with top 4 it sits at 5, the function at 6 and the
  // arguments from 7. After the call the results start at 6, which is top + 2.
  lua_pushcfunction(L, Lua::detail::Traceback);
  f.Push(L);
  try {
    for (const auto& a : args) a.Push(L);
  } catch (...) {
    // A Push that throws midway leaves the handler, the function and some arguments behind; this
    // drops them.
    lua_settop(L, top);
    throw;
  }
  if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, top + 1) != LUA_OK) Lua::detail::ThrowCallError(L, top);
  return Lua::detail::TakeResults<std::vector<Lua::Value>>(L, top + 2, top);
}

}  // namespace Halvorn
