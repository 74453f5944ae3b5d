/*
 * Hands lua-cjson's open function to a state as "CJson".
 */
#include "platform/lua/CJson.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace Lua {

void RegisterCJson(State& state) { state.AddBuildin("CJson", luaopen_cjson); }

}  // namespace Lua
