#pragma once
// The built-in JSON library "CJson" (Debian's lua-cjson): require("CJson") opens it.
#include "platform/lua/State.h"

namespace Lua {

void RegisterCJson(State& state);

}  // namespace Lua
