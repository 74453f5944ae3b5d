#pragma once
namespace Halvorn {

// Installs the Lua surface of Main and DUVuza; once per process.
void RegisterMainLua();
// Installs the whole framework's Lua surface (every subsystem's registrations); once per process,
// before the first environment is made or at any time after.
void RegisterFrameworkLua();

}  // namespace Halvorn
