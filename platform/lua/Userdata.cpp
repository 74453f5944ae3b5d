/*
 * Represents C++ objects and functions as Lua userdata and closures. Objects travel in a Box that
 * records pointer, class and ownership; its metatable is found in the registry by the class's
 * address, and a weak cache lets repeated pushes of an object reuse its box. Reading an argument
 * goes the other way: the box's class is tested with IsA, then Cast adjusts the pointer to the
 * requested base. Calls enter through a closure over a Callable and RunCallable, which turns C++
 * exceptions into Lua errors. InstallBoxSupport must run in a state before references or held
 * callables are pushed there.
 */
#include "platform/lua/Userdata.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/lua/Error.h"
#include "platform/lua/Stack.h"

namespace Lua::detail {
namespace {

// Registry keys (their addresses).
char kObjectCache;  // weak-valued: instance id or address -> box
char kHeldMeta;     // metatable of userdata owning a heap Callable

}  // namespace

// C++ exceptions become Lua errors with their message. Lua's own errors and yields (thrown as
// pointers by the C++ build of Lua) pass through untouched.
int RunCallable(lua_State* L, const Callable* c) {
  try {
    return c->invoke(L, c);
  } catch (void*) {
    throw;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushliteral(L, "unknown C++ exception");
  }
  // Raised after the handlers have ended, so the caught exception is already released when Lua
  // unwinds.
  return lua_error(L);
}

namespace {

// The upvalue is a bare pointer, so the Callable must outlive every closure made by PushCallable.
int CallableEntry(lua_State* L) {
  return RunCallable(L, static_cast<const Callable*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// Here the upvalue is a full userdata owning the Callable, so the closure keeps it alive until
// both are collected.
int HeldEntry(lua_State* L) {
  return RunCallable(L, *static_cast<Callable**>(lua_touserdata(L, lua_upvalueindex(1))));
}

int HeldGc(lua_State* L) {
  auto** slot = static_cast<Callable**>(lua_touserdata(L, 1));
  delete *slot;
  *slot = nullptr;
  return 0;
}

std::string ArgumentTypes(lua_State* L) {
  std::string s = "(";
  for (int i = 1, n = lua_gettop(L); i <= n; ++i) s += (i > 1 ? ", " : "") + ActualTypeName(L, i);
  return s + ")";
}

// When exactly one overload accepts the argument count, it is invoked without a type match, so its
// own argument checks report the error. With overloads of 1 and 2 arguments, a call with 2 goes
// straight to the second. Otherwise the first in list order whose `matches` agrees wins.
int Dispatch(lua_State* L, const Callable* self) {
  const Overloads& o = *static_cast<const Overloads::Dispatcher*>(self)->owner;
  const int top = lua_gettop(L);
  const Callable* byCount = nullptr;
  int counted = 0;
  for (const auto& c : o.list) {
    if (top >= c->minArgs && top <= c->maxArgs) {
      byCount = c.get();
      ++counted;
    }
  }
  if (counted == 1) return byCount->invoke(L, byCount);
  for (const auto& c : o.list)
    if (c->matches(L, c.get())) return c->invoke(L, c.get());
  const std::string types = ArgumentTypes(L);
  return luaL_error(L, "no overload of '%s' takes the arguments %s", o.name.c_str(), types.c_str());
}

}  // namespace

// The dispatcher points back at this object, so it must stay at this address once filled. An
// overload with the same parameters replaces the old one in place, keeping its rank in the
// matching order.
void Overloads::Add(std::string memberName, std::unique_ptr<Callable> c) {
  name = std::move(memberName);
  dispatcher_.owner = this;
  dispatcher_.invoke = &Dispatch;
  for (auto& existing : list) {
    if (existing->params == c->params) {
      existing = std::move(c);
      return;
    }
  }
  list.push_back(std::move(c));
}

// The answer changes from the lone overload to the dispatcher when a second one is added, so fetch
// it again after Add.
const Callable* Overloads::Entry() const {
  return list.size() == 1 ? list.front().get() : &dispatcher_;
}

bool IsA(const ClassInfo* from, const ClassInfo* to) {
  if (from == to) return true;
  // base() may give null; such a link is skipped.
  for (const BaseLink& link : from->bases)
    if (const ClassInfo* b = link.base(); b && IsA(b, to)) return true;
  return false;
}

// A base part can lie at another address than the whole object, so `up` adjusts the pointer at
// every step. If several bases lead to `to`, the first listed is taken. Unrelated classes give
// null, which the callers here exclude by testing IsA first.
void* Cast(const ClassInfo* from, const ClassInfo* to, void* p) {
  if (from == to) return p;
  for (const BaseLink& link : from->bases) {
    if (const ClassInfo* b = link.base(); b && IsA(b, to)) return Cast(b, to, link.up(p));
  }
  return nullptr;
}

std::string ActualTypeName(lua_State* L, int index) {
  const int field = luaL_getmetafield(L, index, "__name");  // pushes nothing when absent
  if (field == LUA_TSTRING) {
    std::string name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
  }
  if (field != LUA_TNIL) lua_pop(L, 1);
  // luaL_typename would say just "userdata" for these.
  if (lua_type(L, index) == LUA_TLIGHTUSERDATA) return "light userdata";
  return luaL_typename(L, index);
}

// For a class without ClassInfo the compiler's type name is demangled, or used raw if that fails.
// The demangled buffer comes from malloc, hence the free.
std::string ClassName(const ClassInfo* cls, const std::type_info& type) {
  if (cls) return cls->path;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

// The table is created empty on first use and shared, so methods added later also appear on boxes
// made earlier.
void PushClassMetatable(lua_State* L, const ClassInfo* cls) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, cls);
}

void PushReference(lua_State* L, void* ptr, const ClassInfo* cls, std::shared_ptr<void> owner) {
  Engine::Object* obj = cls->engine ? cls->asObject(ptr) : nullptr;
  if (obj && obj->IsDestroyed()) {
    lua_pushnil(L);
    return;
  }
  luaL_checkstack(L, 6, nullptr);
  const int base = lua_gettop(L);
  PushClassMetatable(L, cls);                     // base + 1
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);  // base + 2
  // An engine object is keyed by instance id, so pointers to it through different bases find the
  // same box; others are keyed by address.
  if (obj) lua_pushinteger(L, obj->GetInstanceID());
  else lua_pushlightuserdata(L, ptr);              // base + 3
  lua_pushvalue(L, base + 3);
  if (lua_rawget(L, base + 2) == LUA_TUSERDATA) {  // base + 4
    Box* b = ToBox(L, base + 4);
    // An address alone is not proof of identity: an object and its first member can share one.
    // Class and pointer must therefore agree too, or a new box takes over the cache entry.
    if (b && (obj || (b->cls == cls && b->ptr == ptr))) {
      // A box first made without an owner gains one here; an existing owner is kept.
      if (owner && !b->owner) b->owner = std::move(owner);
      lua_replace(L, base + 1);
      lua_settop(L, base + 1);
      return;
    }
  }
  lua_pop(L, 1);
  Box* b = new (lua_newuserdatauv(L, sizeof(Box), 0)) Box();  // base + 4
  b->ptr = ptr;
  b->cls = cls;
  b->owner = std::move(owner);
  if (obj) {
    b->isEngine = true;
    b->engine = Engine::Ref<Engine::Object>(obj);
  }
  lua_pushvalue(L, base + 1);
  lua_setmetatable(L, base + 4);
  lua_pushvalue(L, base + 3);
  lua_pushvalue(L, base + 4);
  lua_rawset(L, base + 2);
  lua_replace(L, base + 1);
  lua_settop(L, base + 1);
}

// Pushes the box and returns true, or leaves the stack as it was and returns false. Destroyed is
// not tested here.
bool PushCachedEngineObject(lua_State* L, int64_t instanceId) {
  luaL_checkstack(L, 2, nullptr);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);
  if (lua_rawgeti(L, -1, instanceId) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

// Leaves the metatable and the box on the stack for FinishValue. The caller constructs the value
// in between; until then the box has no metatable, so a constructor that throws never leads BoxGc
// to destroy an unbuilt value.
void* PushValueStorage(lua_State* L, const ClassInfo* cls) {
  if (!cls->destroy) throw Error(cls->path + " cannot be held by value in Lua");
  luaL_checkstack(L, 3, nullptr);
  PushClassMetatable(L, cls);
  // Userdata memory is only aligned for Lua's own types: leave room to align the value.
  void* mem = lua_newuserdatauv(L, sizeof(Box) + cls->size + cls->align, 0);
  Box* b = new (mem) Box();
  auto addr = reinterpret_cast<uintptr_t>(static_cast<char*>(mem) + sizeof(Box));
  // Rounds up to a multiple of the alignment: with align 16, address 1000 becomes 1015 / 16 * 16 =
  // 1008. The shift is at most align - 1, which the extra bytes cover.
  addr = (addr + cls->align - 1) / cls->align * cls->align;
  b->cls = cls;
  b->ptr = reinterpret_cast<void*>(addr);
  return b->ptr;
}

// Expects the box on top and its metatable just below, so construction must leave the stack
// balanced. Just the box remains.
void FinishValue(lua_State* L, void* storage) {
  Box* b = ToBox(L, -1);
  if (!b || b->ptr != storage) throw Error("internal: value box is not on top of the stack");
  b->ownsValue = true;
  lua_pushvalue(L, -2);
  lua_setmetatable(L, -2);
  lua_remove(L, -2);
}

// Nil and destroyed objects both read as null; a wrong type raises an error.
void* CheckObject(lua_State* L, int index, const ClassInfo* target, const std::type_info& type) {
  if (lua_isnoneornil(L, index)) return nullptr;
  if (!target) ArgError(L, index, "C++ type " + ClassName(nullptr, type) + " is not registered with Lua");
  Box* b = ToBox(L, index);
  if (!b || !IsA(b->cls, target)) TypeError(L, index, target->path);
  if (b->Destroyed()) return nullptr;
  return Cast(b->cls, target, b->ptr);
}

// Unlike CheckObject, nil and destroyed objects are errors here. `target` is tested first because
// the type error reads its path.
void* CheckObjectRefSlow(lua_State* L, int index, const ClassInfo* target, const std::type_info& type) {
  Box* b = ToBox(L, index);
  if (!target) ArgError(L, index, "C++ type " + ClassName(nullptr, type) + " is not registered with Lua");
  if (!b || !IsA(b->cls, target)) TypeError(L, index, target->path);
  if (b->Destroyed()) luaL_error(L, "attempt to use a destroyed %s", b->cls->path.c_str());
  return Cast(b->cls, target, b->ptr);
}

// Never raises an error; a destroyed object still matches, since just the class is compared.
Box* MatchBox(lua_State* L, int index, const ClassInfo* target) {
  Box* b = ToBox(L, index);
  return b && target && IsA(b->cls, target) ? b : nullptr;
}

void PushCallable(lua_State* L, const Callable* c) {
  lua_pushlightuserdata(L, const_cast<Callable*>(c));
  lua_pushcclosure(L, CallableEntry, 1);
}

// The slot is empty and has its metatable before ownership moves, so an error up to then leaves
// the Callable with `c`, and one afterwards leaves it to HeldGc.
int PushHeldCallable(lua_State* L, std::unique_ptr<Callable> c) {
  auto** slot = static_cast<Callable**>(lua_newuserdatauv(L, sizeof(Callable*), 0));
  *slot = nullptr;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kHeldMeta);
  lua_setmetatable(L, -2);
  *slot = c.release();
  lua_pushcclosure(L, HeldEntry, 1);
  return 1;
}

int BoxGc(lua_State* L) {
  Box* b = ToBox(L, 1);
  if (!b) return 0;
  // The value goes first, while the box still holds its class and pointer.
  if (b->ownsValue) b->cls->destroy(b->ptr);
  b->~Box();
  b->magic = 0;  // a resurrected box no longer reads as an object
  return 0;
}

int BoxToString(lua_State* L) {
  const Box* b = ToBox(L, 1);
  if (!b) return luaL_tolstring(L, 1, nullptr), 1;
  if (b->isEngine) {
    // Tested before the name is read, which needs a live object.
    if (b->Destroyed()) lua_pushfstring(L, "%s: destroyed", b->cls->path.c_str());
    else lua_pushfstring(L, "%s: %s", b->cls->path.c_str(), b->engine->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", b->cls->path.c_str(), b->ptr);
  }
  return 1;
}

void InstallBoxSupport(lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);
  // Weak values let unused boxes be collected; the next push then makes a new one.
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectCache);

  // Lua notes the need for finalization when a metatable is set, so __gc must be in place before
  // the first held callable uses this one.
  lua_newtable(L);
  lua_pushcfunction(L, HeldGc);
  lua_setfield(L, -2, "__gc");
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kHeldMeta);
}

// True for a missing argument, nil or a destroyed object; false for other values, including
// `false` and 0.
int IsNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const Box* b = ToBox(L, 1);
  lua_pushboolean(L, b && b->Destroyed());
  return 1;
}

}  // namespace Lua::detail
