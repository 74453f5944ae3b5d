#pragma once
#include "net/NetworkManager.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Adds the HTTP helpers, DNS cache and ping to NetworkManager's Lua class.
void RegisterNetworkManagerHttpLua(Lua::Class<NetworkManager>& cls);

}  // namespace Halvorn
