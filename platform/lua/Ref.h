#pragma once
// Registry references to Lua values that remember which environment (Lua::State) they belong to.
// Using a reference after its environment was disposed throws Lua::Error and never touches the
// closed lua_State; releasing one then is a no-op. Each copy owns its own registry slot.
// Main thread only, like everything that touches Lua.
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Lua {

class State;

namespace detail {

// Module loader consulted by `require`: may rewrite `name` to the file it actually read.
using Loader = std::function<std::optional<std::string>(std::string& name)>;

// The part of an environment that outlives it: references and running calls hold it to learn
// whether the lua_State is still open. Its address is kept in the lua_State's extra space.
struct StateCore {
  lua_State* L = nullptr;        // null once disposed
  lua_State* closing = nullptr;  // disposed during a call: closed when the outermost call returns
  State* owner = nullptr;        // null once the State object is gone
  uint64_t id = 0;
  int depth = 0;  // framework -> Lua calls in progress
  std::vector<std::unique_ptr<Loader>> loaders;
  std::weak_ptr<StateCore> self;
  std::set<std::string> warnedDead;  // where a reference was found dead (one warning each)
};

// The core of any lua_State (or coroutine) made by a Lua::State.
inline StateCore* CoreOf(lua_State* L) { return *static_cast<StateCore**>(lua_getextraspace(L)); }
std::shared_ptr<StateCore> SharedCoreOf(lua_State* L);

// Held across a framework -> Lua call: an environment disposed meanwhile closes when the
// outermost call ends, not under the running Lua code.
class CallScope {
 public:
  explicit CallScope(StateCore* core) : core_(core) { ++core_->depth; }
  ~CallScope() {
    if (--core_->depth == 0 && core_->closing) [[unlikely]]
      CloseDeferred(core_);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  static void CloseDeferred(StateCore* core);
  StateCore* core_;
};

[[noreturn]] void ThrowNotLive(const StateCore* core);
// Warns, once per component step (or once outside any step), that a reference of the disposed
// environment `core` is treated as absent there.
void WarnDead(StateCore& core);
// The open lua_State of `core`, or Lua::Error "Lua environment disposed".
inline lua_State* LiveState(const std::shared_ptr<StateCore>& core) {
  if (!core || !core->L) [[unlikely]]
    ThrowNotLive(core.get());
  return core->L;
}

}  // namespace detail

class Ref {
 public:
  Ref() noexcept = default;
  // References the value at `index` of L (any thread of a Lua::State); nil gives a nil reference.
  Ref(lua_State* L, int index);
  Ref(const Ref& other);
  Ref(Ref&& other) noexcept;
  Ref& operator=(const Ref& other);
  Ref& operator=(Ref&& other) noexcept;
  ~Ref();

  // No environment at all (default-constructed or moved from).
  bool IsEmpty() const { return !core_; }
  // Empty or referencing nil.
  bool IsNil() const { return !core_ || ref_ == LUA_REFNIL || ref_ == LUA_NOREF; }
  // The environment is still open (false for an empty reference).
  bool IsAlive() const { return core_ && core_->L; }
  // Whether a holder may use the reference: false when it is empty or its environment has been
  // disposed (a soft restart replaced it). The holder then treats it as absent; the first time
  // this is seen in a component step, a warning names that step.
  bool Usable() const {
    if (IsAlive()) [[likely]]
      return true;
    if (core_) detail::WarnDead(*core_);
    return false;
  }
  // The environment's State, or null when empty, disposed or gone.
  State* GetState() const { return IsAlive() ? core_->owner : nullptr; }
  // The environment's main lua_State; Lua::Error when empty or disposed.
  lua_State* L() const { return detail::LiveState(core_); }
  // LUA_TNIL, LUA_TTABLE...; Lua::Error when disposed.
  int LuaType() const;

  // Pushes the value onto L (nil for an empty reference). Lua::Error when the environment was
  // disposed or L belongs to another environment.
  void Push(lua_State* L) const;
  // Drops the reference (becomes empty).
  void Reset();

  // Same environment and raw-equal values.
  friend bool operator==(const Ref& a, const Ref& b);

  const std::shared_ptr<detail::StateCore>& Core() const { return core_; }

 protected:
  // Pushes onto the environment's own main lua_State, already known to be open.
  void PushOwn(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

 private:
  void Release();

  std::shared_ptr<detail::StateCore> core_;
  int ref_ = LUA_NOREF;
};

}  // namespace Lua
