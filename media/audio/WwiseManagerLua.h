#pragma once
namespace Halvorn {
// Halvorn.WwiseManager for Lua.
void RegisterWwiseManagerLua();
}  // namespace Halvorn
