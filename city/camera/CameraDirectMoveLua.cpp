// Lua surface of the camera movers: the filter Lua installs on any mover, the glide start values
// of the inertia movers, and the drag mover's type (no members of its own).
#include "city/camera/CameraDirectMove.h"
#include "city/camera/CameraLua.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterCameraMoveLua() {
  Lua::Class<CameraMoveBase>("Halvorn.City.CameraMoveBase")
      .Base<Engine::Component>()
      // Lua assigns a function(touchIndex, screenPosition) -> bool, or nil to remove it.
      .Field("touchInvalidHandler", &CameraMoveBase::touchInvalidHandler)
      .Method("Screen2WorldPoint", &CameraMoveBase::Screen2WorldPoint)
      .Method("Screen2WorldVector", &CameraMoveBase::Screen2WorldVector)
      .Method("MoveCamByScreenDelta", &CameraMoveBase::MoveCamByScreenDelta);
  Lua::Class<CameraInertiaMove>("Halvorn.City.CameraInertiaMove")
      .Base<CameraMoveBase>()
      .Field("decelerationRate", &CameraInertiaMove::decelerationRate)
      .Field("distanceRatio", &CameraInertiaMove::distanceRatio)
      .Field("logPadding", &CameraInertiaMove::logPadding)
      .Field("useTween", &CameraInertiaMove::useTween);
  Lua::Class<CameraDirectMove>("Halvorn.City.CameraDirectMove").Base<CameraInertiaMove>();
}

}  // namespace Halvorn::City
