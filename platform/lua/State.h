#pragma once
// Lua::State: one Lua environment. It opens the standard libraries, installs every class,
// enum and function table registered with Lua::Class / Lua::Enum / Lua::Namespace (also those
// registered later), the globals IsNull(x) and await(task), and offers what the framework needs
// of an environment: running chunks, globals by path, custom module loaders, built-in libraries
// opened by `require`, the per-frame tick, and disposal.
//
// Disposal closes the lua_State. References taken from it then throw Lua::Error instead of
// touching it. A State disposed while one of its calls is running (Lua asked for it) is closed
// when that outermost call returns. Main thread only.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/Error.h"
#include "platform/lua/Function.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"

namespace Lua {

class State {
 public:
  // Module loader: given the module name passed to `require`, the chunk's bytes or none (the
  // next searcher is asked). It may rewrite `name` to the file it actually read: the chunk is
  // named "@" + name, so errors in it cite that file.
  using Loader = detail::Loader;

  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The lua_State; Lua::Error once disposed.
  lua_State* L() const { return detail::LiveState(core_); }
  // Unique per process; a new environment after a restart has a new id.
  uint64_t Id() const { return core_->id; }
  // The State of L (or of a coroutine in it); null when the State object is gone.
  static State* From(lua_State* L);

  // Loads and runs `code` (text only; binary chunks are refused) and returns its results.
  // Syntax and runtime errors throw Lua::Error (runtime errors with the traceback).
  std::vector<Value> DoString(std::string_view code, std::string_view chunkName = "chunk");
  // Loads `code` (text only) as a function without running it.
  Function LoadBuffer(std::string_view code, std::string_view chunkName);

  // The global at "a.b.c" (nil when a step is nil), read as T.
  template <class T = Value>
  T Global(std::string_view path) const;
  // Sets the global at "a.b.c", making missing tables on the way.
  template <class T>
  void Global(std::string_view path, T&& value);

  Table NewTable() { return Table::Create(L()); }

  // Adds a module loader to `require`, consulted right after package.preload (several loaders
  // are asked in the order they were added, before Lua's own file searchers).
  void AddLoader(Loader fn);
  // Makes require(name) open a built-in library: package.preload[name] = opener.
  void AddBuildin(std::string_view name, lua_CFunction opener);

  // The per-frame tick: one incremental garbage-collection step, so collection keeps pace with
  // the garbage each frame makes instead of arriving in long pauses.
  void Tick();

  // Closes the environment (see above). A second call does nothing.
  void Dispose();
  bool IsDisposed() const { return core_->L == nullptr; }

  const std::shared_ptr<detail::StateCore>& Core() const { return core_; }

 private:
  std::shared_ptr<detail::StateCore> core_;
};

template <class T>
T State::Global(std::string_view path) const {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  luaL_checkstack(L, 4, nullptr);
  detail::CallScope scope(core_.get());
  lua_pushcfunction(L, detail::PathGetThunk);
  lua_pushglobaltable(L);
  lua_pushlstring(L, path.data(), path.size());
  detail::ProtectedCall(L, top, 2, 1);
  return detail::Read<T>(L, top + 2, top, "global");
}

template <class T>
void State::Global(std::string_view path, T&& value) {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  luaL_checkstack(L, 5, nullptr);
  detail::CallScope scope(core_.get());
  lua_pushcfunction(L, detail::PathSetThunk);
  lua_pushglobaltable(L);
  lua_pushlstring(L, path.data(), path.size());
  try {
    detail::PushArg(L, std::forward<T>(value));
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  detail::ProtectedCall(L, top, 3, 0);
  lua_settop(L, top);
}

}  // namespace Lua
