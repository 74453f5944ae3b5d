#pragma once
namespace Halvorn {

// The hot update's Lua surface: gate and host configuration, versions and lists, download batch.
void RegisterGateConfigLua();
void RegisterVersionLua();
void RegisterDownloaderLua();
inline void RegisterHotUpdateLua() {
  RegisterGateConfigLua();
  RegisterVersionLua();
  RegisterDownloaderLua();
}

}  // namespace Halvorn
