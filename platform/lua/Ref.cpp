/*
 * Keeps Lua values alive from C++ by giving each non-nil Ref its own registry slot, next to a
 * shared StateCore that tells whether the lua_State is still open. Construction and copying take a
 * slot, moves hand it over and Release returns it. Uses go through LiveState, which throws once
 * the state is closed, whereas Release skips a closed state so that destructors can run late.
 */
#include "platform/lua/Ref.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/Lifecycle.h"
#include "platform/lua/Error.h"

namespace Lua {
namespace detail {

std::shared_ptr<StateCore> SharedCoreOf(lua_State* L) {
  StateCore* core = CoreOf(L);
  return core ? core->self.lock() : nullptr;
}

void CallScope::CloseDeferred(StateCore* core) {
  lua_State* L = core->closing;
  // Cleared before lua_close, so a scope that ends while finalizers run finds nothing left to
  // close.
  core->closing = nullptr;
  lua_close(L);
}

void ThrowNotLive(const StateCore* core) {
  throw Error(core ? "Lua environment disposed" : "empty Lua reference");
}

void WarnDead(StateCore& core) {
  std::string where = Engine::Lifecycle::CurrentStep();
  if (!core.warnedDead.insert(where).second) return;
  Engine::EngineLog::LogWarning((where.empty() ? std::string("A framework callback") : where) +
                                " holds a Lua value of a disposed Lua environment; it is treated as absent");
}

}  // namespace detail

Ref::Ref(lua_State* L, int index) : core_(detail::SharedCoreOf(L)) {
  if (!core_) throw Error("lua_State does not belong to a Lua::State");
  // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
  lua_pushvalue(L, index);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Ref::Ref(const Ref& other) : core_(other.core_) {
  if (core_ && core_->L && other.ref_ != LUA_NOREF && other.ref_ != LUA_REFNIL) {
    lua_rawgeti(core_->L, LUA_REGISTRYINDEX, other.ref_);
    ref_ = luaL_ref(core_->L, LUA_REGISTRYINDEX);
  } else {
    ref_ = other.ref_ == LUA_REFNIL ? LUA_REFNIL : LUA_NOREF;
  }
}

Ref::Ref(Ref&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) {
  other.ref_ = LUA_NOREF;
}

Ref& Ref::operator=(const Ref& other) {
  if (this != &other) {
    // Copying first means that a copy that throws leaves the old reference in place.
    Ref copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Ref& Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    Release();
    core_ = std::move(other.core_);
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

Ref::~Ref() { Release(); }

void Ref::Release() {
  if (core_ && core_->L && ref_ != LUA_NOREF && ref_ != LUA_REFNIL)
    luaL_unref(core_->L, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
}

void Ref::Reset() {
  Release();
  core_.reset();
}

int Ref::LuaType() const {
  if (!core_) return LUA_TNIL;
  lua_State* L = detail::LiveState(core_);
  // LUA_REFNIL needs no case of its own: the registry holds nothing under it, so this reads nil.
  const int type = lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_pop(L, 1);
  return type;
}

void Ref::Push(lua_State* L) const {
  if (!core_) {
    lua_pushnil(L);
    return;
  }
  detail::LiveState(core_);
  if (detail::CoreOf(L) != core_.get()) throw Error("Lua reference used in another Lua environment");
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

bool operator==(const Ref& a, const Ref& b) {
  // Decided before LiveState, so nil references compare equal across environments and after
  // disposal.
  if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
  if (a.core_ != b.core_) return false;
  lua_State* L = detail::LiveState(a.core_);
  a.Push(L);
  b.Push(L);
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same;
}

}  // namespace Lua
