// Lua surface of the camera movement settings.
#include "city/camera/CameraEventLua.h"
#include "city/camera/CameraLua.h"
#include "city/camera/CameraMoveConfig.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// The four numbers are bare fields, so writing one from Lua notifies nobody; a script calls
// TriggerValueChanged once its changes are complete. onValueChanged is a method taking an
// operation string and a handler, both passed on to ChangeLuaHandlers.
void RegisterCameraMoveConfigLua() {
  using C = CameraMoveConfig;
  Lua::Class<C>("Halvorn.City.CameraMoveConfig")
      .Base<Engine::DataAsset>()
      .Field("moveTriggerDistance", &C::moveTriggerDistance)
      .Field("maxMoveSpeed", &C::maxMoveSpeed)
      .Field("moveAccelerate", &C::moveAccelerate)
      .Field("stopAccelerate", &C::stopAccelerate)
      .Method("TriggerValueChanged", &C::TriggerValueChanged)
      .Method("onValueChanged",
              [](C& self, const std::string& op, const Lua::Function& fn) { ChangeLuaHandlers(self.onValueChanged, op, fn); });
}

}  // namespace Halvorn::City
