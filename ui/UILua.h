#pragma once
// Lua surfaces of the UI services; each once per process, from RegisterUIServicesLua.
namespace Halvorn::UI {
void RegisterCustomGLoaderLua();
void RegisterTextFieldWarperLua();
void RegisterFontLua();
void RegisterFguiLoadHelperLua();
// All of the above and the components' (UIComponentsLua.h).
void RegisterUIServicesLua();
}  // namespace Halvorn::UI
