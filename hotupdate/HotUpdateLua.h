#pragma once
namespace Halvorn {

// The hot update's Lua surface: gate and host configuration, versions and lists, download batch,
// the loading screen.
void RegisterGateConfigLua();
void RegisterVersionLua();
void RegisterDownloaderLua();
void RegisterHULoadingLua();
inline void RegisterHotUpdateLua() {
  RegisterGateConfigLua();
  RegisterVersionLua();
  RegisterDownloaderLua();
  RegisterHULoadingLua();
}

}  // namespace Halvorn
