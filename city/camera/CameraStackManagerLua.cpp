// Lua surface of the overlay camera stack.
#include "city/camera/CameraLua.h"
#include "city/camera/CameraStackManager.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterCameraStackManagerLua() {
  Lua::Class<CameraStackManager>("Halvorn.CameraStackManager")
      .Base<Engine::Component>()
      .Method("AddCamera", &CameraStackManager::AddCamera)
      .Method("RemoveCamera", &CameraStackManager::RemoveCamera);
}

}  // namespace Halvorn
