// Lua surface of the area limit: the allowed area, the polygon clamp and the limit event.
#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraEventLua.h"
#include "city/camera/CameraLua.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterCameraAreaLimitLua() {
  Lua::Class<CameraAreaLimit>("Halvorn.City.CameraAreaLimit")
      .Base<CameraMoveBase>()
      .Method("SetPoints", &CameraAreaLimit::SetPoints)
      .StaticMethod("LimitPolygonInArea",
                    [](const std::vector<Engine::Vector3>& polygon, const std::vector<Engine::Vector3>& area) {
                      return CameraAreaLimit::LimitPolygonInArea(polygon, area);
                    })
      .Field("Points", &CameraAreaLimit::Points)
      .Method("onCameraLimited", [](CameraAreaLimit& self, const std::string& op, const Lua::Function& fn) {
        ChangeLuaHandlers(self.onCameraLimited, op, fn);
      });
}

}  // namespace Halvorn::City
