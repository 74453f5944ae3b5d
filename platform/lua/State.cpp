/*
 * Creates a Lua environment, ties it to a shared core that references also hold, and closes it.
 * The constructor stores the core's address in the Lua state's extra space and then opens the
 * libraries; loading, module lookup and ticking go through L(), which throws once the core's
 * pointer is null. Dispose clears that pointer before closing, and hands the state over when a
 * call is still running. Loaders live in the core because the searcher closures hold raw pointers
 * to them.
 */
#include "platform/lua/State.h"

#include <atomic>

#include "platform/lua/Class.h"

namespace Lua {
namespace {

std::atomic<uint64_t> nextId{1};

// An error outside any protected call: reach the C++ caller instead of aborting the process.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  throw Error(std::string("unprotected Lua error: ") + (message ? message : "(error object is not a string)"));
}

// package.searchers entry over one Loader (upvalue 1).
int Searcher(lua_State* L) {
  // Kept apart from `name`, which the loader may rewrite: messages need the module asked for as
  // well as the file read.
  const std::string requested = luaL_checkstring(L, 1);
  auto* loader = static_cast<detail::Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string name = requested;
  std::optional<std::string> bytes;
  try {
    bytes = (*loader)(name);
  } catch (void*) {
    throw;
  } catch (const std::exception& e) {
    lua_pushfstring(L, "error loading module '%s': %s", requested.c_str(), e.what());
    return lua_error(L);
  }
  // Returning a string makes `require` go on to the next searcher and quote the text if all fail;
  // raising an error, as above, ends the search.
  if (!bytes) {
    lua_pushfstring(L, "no module '%s' from the module loader", requested.c_str());
    return 1;
  }
  const std::string chunkName = "@" + name;
  if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), "t") != LUA_OK)
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", requested.c_str(), name.c_str(),
                      lua_tostring(L, -1));
  lua_pushstring(L, name.c_str());  // the loader's second argument, as Lua's own searchers do
  return 2;
}

// package.<field> on the stack; Lua::Error when the package library is missing.
void PushPackageField(lua_State* L, const char* field) {
  if (lua_getglobal(L, "package") != LUA_TTABLE || lua_getfield(L, -1, field) != LUA_TTABLE) {
    lua_settop(L, lua_gettop(L) - 2);
    throw Error(std::string("package.") + field + " is not a table");
  }
  lua_remove(L, -2);
}

}  // namespace

// If this constructor throws, ~State does not run, so the catch block must close the Lua state
// itself.
State::State() : core_(std::make_shared<detail::StateCore>()) {
  detail::RegisterBuiltins();
  core_->self = core_;
  core_->owner = this;
  core_->id = nextId++;
  lua_State* L = luaL_newstate();
  if (!L) throw Error("cannot create a Lua state (out of memory)");
  *static_cast<detail::StateCore**>(lua_getextraspace(L)) = core_.get();
  core_->L = L;
  try {
    lua_atpanic(L, Panic);
    luaL_openlibs(L);
    detail::InstallBoxSupport(L);
    detail::AttachState(core_.get());
  } catch (...) {
    core_->L = nullptr;
    lua_close(L);
    throw;
  }
}

// The owner stays set during Dispose, so finalizers run by lua_close still have a State behind the
// core.
State::~State() {
  Dispose();
  core_->owner = nullptr;
}

State* State::From(lua_State* L) {
  detail::StateCore* core = detail::CoreOf(L);
  return core ? core->owner : nullptr;
}

std::vector<Value> State::DoString(std::string_view code, std::string_view chunkName) {
  return LoadBuffer(code, chunkName).Call<std::vector<Value>>();
}

Function State::LoadBuffer(std::string_view code, std::string_view chunkName) {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  // A string_view need not end in a zero byte, which Lua's chunk name must.
  const std::string name(chunkName);
  if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t") != LUA_OK) detail::ThrowCallError(L, top);
  Function f(L, -1);
  lua_settop(L, top);
  return f;
}

void State::AddLoader(Loader fn) {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  PushPackageField(L, "searchers");
  // Each Loader is allocated separately, so its address survives growth of the vector.
  core_->loaders.push_back(std::make_unique<Loader>(std::move(fn)));
  // After package.preload and the loaders added before.
  const auto pos = static_cast<lua_Integer>(1 + core_->loaders.size());
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i >= pos; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushlightuserdata(L, core_->loaders.back().get());
  lua_pushcclosure(L, Searcher, 1);
  lua_rawseti(L, -2, pos);
  lua_settop(L, top);
}

void State::AddBuildin(std::string_view name, lua_CFunction opener) {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  PushPackageField(L, "preload");
  lua_pushlstring(L, name.data(), name.size());
  lua_pushcfunction(L, opener);
  lua_rawset(L, -3);
  lua_settop(L, top);
}

void State::Tick() { lua_gc(L(), LUA_GCSTEP, 0); }

void State::Dispose() {
  if (!core_->L) return;
  detail::DetachState(core_.get());
  lua_State* L = core_->L;
  core_->L = nullptr;  // from here on references refuse to touch it
  // Closing now would free the stack the running call still uses.
  if (core_->depth > 0) core_->closing = L;
  else lua_close(L);
}

}  // namespace Lua
