#pragma once
// A reference to a Lua function, called from C++ through the traceback handler: a Lua error
// becomes Lua::Error (message and traceback) at the caller, after C++ destructors of frames in
// between ran. Handle semantics: copies refer to the same function.
#include <vector>

#include "platform/lua/Ref.h"

namespace Lua {

class Value;

class Function : public Ref {
 public:
  Function() = default;
  // The value at `index` must be a function or nil (a nil reference), else Lua::Error.
  Function(lua_State* L, int index);

  // Calls with the arguments pushed by their types. R selects the result: void (none), Value
  // (the first result, nil when none), std::vector<Value> (all), std::tuple<...> (the first
  // results, typed), or any type the binding reads (the first result, Lua::Error on mismatch).
  template <class R = Value, class... A>
  R Call(A&&... args) const;
  // The same with arguments known only at run time, each passed as a separate argument.
  template <class R = Value>
  R CallList(const std::vector<Value>& args) const;

 private:
  // The call itself; pushArgs pushes the `nargs` arguments.
  template <class R, class PushArgs>
  R Run(int nargs, PushArgs&& pushArgs) const;
};

}  // namespace Lua

#include "platform/lua/Value.h"
