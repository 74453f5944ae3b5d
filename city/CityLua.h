#pragma once
namespace Halvorn {

// Installs the Lua surface of the whole city folder; once per process.
void RegisterCityLua();

}  // namespace Halvorn
