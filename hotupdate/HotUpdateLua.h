#pragma once
#include <memory>

#include "platform/engine/Routine.h"

namespace Halvorn {

// Runs `routine` with `owner` kept alive to its end: what Lua starts outlives Lua's reference.
Engine::Routine HoldWhileRunning(std::shared_ptr<void> owner, Engine::Routine routine);

// The hot update's Lua surface: gate and host configuration, versions and lists, download batch,
// the loading screen.
void RegisterGateConfigLua();
void RegisterVersionLua();
void RegisterDownloaderLua();
void RegisterHULoadingLua();
void RegisterGameVersionLua();
void RegisterPreReleaseDownloaderLua();
void RegisterDynamicFileVersionListLua();
inline void RegisterHotUpdateLua() {
  RegisterGateConfigLua();
  RegisterVersionLua();
  RegisterGameVersionLua();
  RegisterPreReleaseDownloaderLua();
  RegisterDynamicFileVersionListLua();
  RegisterDownloaderLua();
  RegisterHULoadingLua();
}

}  // namespace Halvorn
