#pragma once
// The table of named events through which framework code without a Lua reference of its own
// notifies Lua (SDK answers, notification clicks, permission results...). Lua registers one
// function per name; the framework raises an event by name with a list of arguments. A soft
// restart empties the table and Lua registers again when it starts.
//
// Errors: an error raised by the Lua function (or by converting an argument) reaches the caller
// of CallEvent as Lua::Error, and the table stays as it was; raising a name registered with a nil
// function is such an error too. A function whose environment has since been disposed (kept
// across a restart) is never called: the raise is refused with an error log. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "platform/lua/Function.h"
#include "platform/lua/Value.h"

namespace Halvorn {

class XLuaEvent {
 public:
  // Replaces any function registered under _event.
  static void AddEvent(const std::string& _event, const Lua::Function& _callback);
  static void DelEvent(const std::string& _event);
  static void Clear();
  // Calls the function of _event with the elements of args as its arguments (results ignored);
  // an unregistered name logs the warning "XLuaEvent.CallEvent not found: <name>".
  static void CallEvent(const std::string& _event, const std::vector<Lua::Value>& args);
  template <class... A>
  static void CallEvent(const std::string& _event, const A&... args) {
    CallEvent(_event, std::vector<Lua::Value>{Lua::Value(args)...});
  }

  // Event name -> Lua function.
  static inline std::map<std::string, Lua::Function> _callbacks;
};

// Installs the Lua surface (Halvorn.XLuaEvent); once per process.
void RegisterXLuaEventLua();

}  // namespace Halvorn
