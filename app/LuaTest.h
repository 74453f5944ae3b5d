#pragma once
// The development runner: placed in a test scene instead of Main, it prepares the resource module
// and the Lua environment and runs "app/init/init" (and an optional second module) at once,
// without a loading screen, SDK start-up or update check. Each frame it only drives the resource
// manager's load queues. Main thread only.
#include <string>

#include "app/Main.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace Halvorn {

class LuaTest : public Main {
 public:
  static inline Engine::Ref<LuaTest> Instance;  // the running runner

  std::string secondInitLua;  // scene-set; empty for none
  std::string bundleName = "puzzle/texture/2b749ff370252f9db28daf9432465882";
  std::string deviceName;     // the load test's bundle file
  // A folder of plain Lua sources asked after the usual places (module "a/b" is a/b.lua in it);
  // empty for none. The development host sets it.
  std::string luaSourceDir;

  LuaTest();

  void DestroyLuaEnv();
  // The bundle load test: logs around AsyncStart, which it runs as a stepped routine.
  Engine::Task<> testAsync();
  Engine::Routine AsyncStart();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace Halvorn

namespace Halvorn {
// Installs the Lua surface and scene names of LuaTest and LuaHotReload; once per process.
void RegisterLuaTestLua();
}  // namespace Halvorn
