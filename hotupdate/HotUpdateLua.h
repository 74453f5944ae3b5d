#pragma once
namespace Halvorn {

// The hot update's Lua surface: gate and host configuration, versions and lists, download batch,
// the loading screen and its UI package's bindings.
void RegisterGateConfigLua();
void RegisterVersionLua();
void RegisterDownloaderLua();
void RegisterHotUpdateBinderLua();
void RegisterHULoadingLua();
inline void RegisterHotUpdateLua() {
  RegisterGateConfigLua();
  RegisterVersionLua();
  RegisterDownloaderLua();
  RegisterHotUpdateBinderLua();
  RegisterHULoadingLua();
}

}  // namespace Halvorn
