/*
 * Holds the non-template half of the Lua conversions: error reporting, protected calls and the
 * small C functions that run inside them. C++ code pushes a thunk and its operands and calls
 * ProtectedCall, which adds Traceback as the handler. An error raised by a metamethod then returns
 * as text and leaves ThrowCallError as a Lua::Error.
 */
#include "platform/lua/Stack.h"

#include <cstdio>

namespace Lua::detail {

void TypeError(lua_State* L, int index, const std::string& expected) {
  luaL_typeerror(L, index, expected.c_str());
  std::abort();  // not reached: luaL_typeerror raises
}

void ArgError(lua_State* L, int index, const std::string& message) {
  luaL_argerror(L, index, message.c_str());
  std::abort();  // not reached
}

void ElementError(lua_State* L, int index, const std::string& where, const std::string& expected, int valueIndex) {
  ArgError(L, index, where + ": " + expected + " expected, got " + ActualTypeName(L, valueIndex));
}

std::string KeyText(lua_State* L, int keyIndex) {
  std::string text(1, '[');
  // String keys return at once in quotes, 'name', while others get brackets, [3]. A number is not
  // passed to lua_tostring, which would turn the key into a string in place and break a running
  // lua_next.
  switch (lua_type(L, keyIndex)) {
    case LUA_TSTRING: return std::string(1, '\'') + lua_tostring(L, keyIndex) + '\'';
    case LUA_TNUMBER:
      text += lua_isinteger(L, keyIndex) ? std::to_string(lua_tointeger(L, keyIndex))
                                         : NumberToString(lua_tonumber(L, keyIndex));
      break;
    default: text += luaL_typename(L, keyIndex); break;
  }
  text += ']';
  return text;
}

int Traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      message = lua_tostring(L, -1);
    else
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 starts the trace at the function that raised the error and leaves this handler out.
  luaL_traceback(L, L, message, 1);
  return 1;
}

void ThrowCallError(lua_State* L, int top) {
  const char* text = lua_tostring(L, -1);
  // Copied before lua_settop, because a popped string may be collected.
  std::string message = text ? text : "(error object is not a string)";
  lua_settop(L, top);
  throw Error(message);
}

void ThrowReadError(lua_State* L, int index, int top, const char* what, const std::string& expected) {
  std::string message = std::string(what) + ": " + expected + " expected, got " + ActualTypeName(L, index);
  lua_settop(L, top);
  throw Error(message);
}

void ProtectedCall(lua_State* L, int top, int nargs, int nres) {
  lua_pushcfunction(L, Traceback);
  // Slides the handler below the function: with top 5 it sits at 6, the function at 7, and the
  // results start at 7.
  lua_insert(L, top + 1);
  if (lua_pcall(L, nargs, nres, top + 1) != LUA_OK) ThrowCallError(L, top);
}

std::string NumberToString(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, d);
  // 1.0 prints as 1 and gets its .0 below; 1e+100, inf and nan contain an e or n and stay as they
  // are.
  std::string s = buf;
  // Lua marks integral floats so they do not read as integers.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

int GetThunk(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  return 1;
}

int SetThunk(lua_State* L) {
  lua_settop(L, 3);
  lua_settable(L, 1);
  return 0;
}

int NextThunk(lua_State* L) {
  lua_settop(L, 2);
  return lua_next(L, 1) ? 2 : 0;
}

// Walks "a.b.c" from the value at 1; nil as soon as a step is nil.
int PathGetThunk(lua_State* L) {
  size_t len = 0;
  const char* path = luaL_checklstring(L, 2, &len);
  lua_pushvalue(L, 1);
  size_t start = 0;
  // The <= makes an empty path, or one with a trailing dot, look up an empty key.
  while (start <= len) {
    size_t end = start;
    while (end < len && path[end] != '.') ++end;
    if (lua_isnil(L, -1)) return 1;
    lua_pushlstring(L, path + start, end - start);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    start = end + 1;
  }
  return 1;
}

// Sets "a.b.c" under the value at 1 to the value at 3, making missing tables on the way.
int PathSetThunk(lua_State* L) {
  size_t len = 0;
  const char* path = luaL_checklstring(L, 2, &len);
  lua_settop(L, 3);
  lua_pushvalue(L, 1);
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < len && path[end] != '.') ++end;
    lua_pushlstring(L, path + start, end - start);
    if (end >= len) {
      lua_pushvalue(L, 3);
      lua_settable(L, -3);
      return 0;
    }
    // lua_gettable consumes its key, so it gets a copy; the original is still needed to store a
    // new table.
    lua_pushvalue(L, -1);
    if (lua_gettable(L, -3) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_settable(L, -5);  // parent[key] = new table
    }
    // Leaves only the child on top, as the parent of the next step.
    lua_remove(L, -2);  // key
    lua_remove(L, -2);  // parent
    start = end + 1;
  }
}

}  // namespace Lua::detail
