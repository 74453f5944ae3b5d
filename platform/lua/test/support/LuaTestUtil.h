#pragma once
// Shared by the binding's tests.
#include <string>

#include "platform/lua/State.h"

namespace LuaTest {

// The message of the Lua::Error that running `code` throws (or its full text with the
// traceback), or "(no error)".
inline std::string ErrorOf(Lua::State& s, const std::string& code, bool withTraceback = false) {
  try {
    s.DoString(code);
  } catch (const Lua::Error& e) {
    return withTraceback ? e.what() : e.Message();
  }
  return "(no error)";
}

}  // namespace LuaTest
