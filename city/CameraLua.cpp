/*
 * Makes the camera code usable by name and from Lua, in one pass that runs once per process. The
 * pass first sets up the shared engine Lua surface, then enters the component types under string
 * names, then the two settings assets, and last calls the Lua registration function of the camera
 * parts. Repeated calls to the entry point are harmless and do nothing.
 */
#include "city/CameraLua.h"

#include <mutex>

#include "city/CameraAreaLimit.h"
#include "city/CameraConfig.h"
#include "city/CameraDirectMove.h"
#include "city/CameraInertiaMover.h"
#include "city/CameraMaxDepth.h"
#include "city/CameraMoveConfig.h"
#include "city/CameraStackManager.h"
#include "city/CameraTrackMove.h"
#include "core/ToolkitEngineLua.h"
#include "platform/engine/ComponentRegistry.h"

namespace Halvorn {

void RegisterCameraLua() {
  static std::once_flag once;
  // A second thread calling at the same time waits here until the first has finished, so no caller
  // returns with half the names registered.
  std::call_once(once, [] {
    using namespace City;
    RegisterToolkitEngineLua();  // Engine.Camera
    Engine::ComponentRegistry::Register<Engine::Camera>("Engine.Camera");
    Engine::ComponentRegistry::Register<CameraInertiaMover>("Halvorn.City.CameraInertiaMover");
    Engine::ComponentRegistry::Register<CameraDirectMove>("Halvorn.City.CameraDirectMove");
    Engine::ComponentRegistry::Register<CameraTrackMove>("Halvorn.City.CameraTrackMove");
    Engine::ComponentRegistry::Register<CameraAreaLimit>("Halvorn.City.CameraAreaLimit");
    Engine::ComponentRegistry::Register<CameraMaxDepth>("Halvorn.City.CameraMaxDepth");
    // This name has no City part, unlike the five before it, and lookups must spell it that way.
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
