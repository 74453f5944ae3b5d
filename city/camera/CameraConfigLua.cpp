// Lua surface of the camera zoom settings.
#include "city/camera/CameraConfig.h"
#include "city/camera/CameraEventLua.h"
#include "city/camera/CameraLua.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// Exposes the zoom floats to scripts as plain fields, so writing one notifies nobody: a script
// calls TriggerValueChanged after its writes to run the handlers. These are added and removed
// through onValueChanged with "+" or "-"; a nil function or another operation throws.
void RegisterCameraConfigLua() {
  using C = CameraConfig;
  Lua::Class<C>("Halvorn.City.CameraConfig")
      .Base<Engine::DataAsset>()
      .Field("defaultSize", &C::defaultSize)
      .Field("minSize", &C::minSize)
      .Field("minBackSize", &C::minBackSize)
      .Field("maxSize", &C::maxSize)
      .Field("maxBackSize", &C::maxBackSize)
      .Field("minBackTime", &C::minBackTime)
      .Field("maxBackTime", &C::maxBackTime)
      .Method("TriggerValueChanged", &C::TriggerValueChanged)
      .Method("onValueChanged",
              [](C& self, const std::string& op, const Lua::Function& fn) { ChangeLuaHandlers(self.onValueChanged, op, fn); });
}

}  // namespace Halvorn::City
