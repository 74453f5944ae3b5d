/*
 * Makes the city camera usable from scripts in one call. Component types go into the engine's
 * registry under string names, the two settings assets are registered as data assets, and then
 * each Lua surface is declared by its own function. The whole sequence runs once per process.
 */
#include "city/camera/CameraLua.h"

#include <mutex>

#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraConfig.h"
#include "city/camera/CameraDirectMove.h"
#include "city/camera/CameraInertiaMover.h"
#include "city/camera/CameraMaxDepth.h"
#include "city/camera/CameraMoveConfig.h"
#include "city/camera/CameraStackManager.h"
#include "city/camera/CameraTrackMove.h"
#include "core/ToolkitEngineLua.h"
#include "platform/engine/ComponentRegistry.h"

namespace Halvorn {

void RegisterCameraLua() {
  // Static, so that repeated calls share one flag. By the rules of call_once, later calls return
  // without registering again, and concurrent callers wait until the first has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace City;
    RegisterToolkitEngineLua();  // Engine.Camera
    Engine::ComponentRegistry::Register<Engine::Camera>("Engine.Camera");
    Engine::ComponentRegistry::Register<CameraInertiaMover>("Halvorn.City.CameraInertiaMover");
    Engine::ComponentRegistry::Register<CameraDirectMove>("Halvorn.City.CameraDirectMove");
    Engine::ComponentRegistry::Register<CameraTrackMove>("Halvorn.City.CameraTrackMove");
    Engine::ComponentRegistry::Register<CameraAreaLimit>("Halvorn.City.CameraAreaLimit");
    Engine::ComponentRegistry::Register<CameraMaxDepth>("Halvorn.City.CameraMaxDepth");
    // This class lives in Halvorn itself, so its name has no City part, and its Lua surface uses
    // the same string.
    Engine::ComponentRegistry::Register<CameraStackManager>("Halvorn.CameraStackManager");
    Engine::DataAsset::RegisterType<CameraConfig>();
    Engine::DataAsset::RegisterType<CameraMoveConfig>();
    RegisterCameraMoveLua();
    RegisterCameraInertiaMoverLua();
    RegisterCameraAreaLimitLua();
    RegisterCameraMaxDepthLua();
    RegisterCameraConfigLua();
    RegisterCameraMoveConfigLua();
    RegisterCameraTrackMoveLua();
    RegisterCameraStackManagerLua();
  });
}

}  // namespace Halvorn
