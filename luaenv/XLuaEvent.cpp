/*
 * Keeps one Lua function per event name in a shared static map and calls it when that name is
 * raised.
 */
#include "luaenv/XLuaEvent.h"

#include "core/Log.h"
#include "platform/lua/Error.h"

namespace Halvorn {

void XLuaEvent::AddEvent(const std::string& _event, const Lua::Function& _callback) {
  // emplace leaves an existing key as it is, so the old entry has to go first for the new function
  // to take its place.
  _callbacks.erase(_event);
  _callbacks.emplace(_event, _callback);
}

void XLuaEvent::DelEvent(const std::string& _event) { _callbacks.erase(_event); }

void XLuaEvent::Clear() { _callbacks.clear(); }

void XLuaEvent::CallEvent(const std::string& _event, const std::vector<Lua::Value>& args) {
  auto it = _callbacks.find(_event);
  if (it == _callbacks.end()) {
    Log::Warning("XLuaEvent.CallEvent not found: {0}", _event);
    return;
  }
  // A copy: the function may replace or remove its own entry.
  const Lua::Function fn = it->second;
  if (!fn.IsEmpty() && !fn.IsAlive()) {
    Log::Error("XLuaEvent.CallEvent {0}: its function belongs to a disposed Lua environment and is not called", _event);
    return;
  }
  if (fn.IsNil()) throw Lua::Error("XLuaEvent.CallEvent " + _event + ": the registered function is nil");
  fn.CallList<void>(args);
}

}  // namespace Halvorn
