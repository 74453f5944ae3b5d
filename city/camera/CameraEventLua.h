#pragma once
// How Lua adds and removes handlers of a camera event: obj:eventName("+", fn) and
// obj:eventName("-", fn), the way scripts reach an engine event. A handler whose Lua environment
// was disposed is skipped.
#include <stdexcept>
#include <string>

#include "city/camera/CameraEvent.h"
#include "platform/lua/Function.h"

namespace Halvorn::City {

template <class... A>
void ChangeLuaHandlers(CameraEvent<A...>& event, const std::string& op, const Lua::Function& fn) {
  if (fn.IsNil()) throw std::invalid_argument("an event handler must be a function");
  if (op == "+")
    event.Add(
        [fn](A... args) {
          if (fn.IsAlive()) fn.template Call<void>(args...);  // its environment may be gone
        },
        fn);
  else if (op == "-")
    event.RemoveLua(fn);
  else
    throw std::invalid_argument("event operation must be \"+\" or \"-\", not \"" + op + "\"");
}

}  // namespace Halvorn::City
