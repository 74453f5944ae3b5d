// Lua surface of the tracking mover and its margin types. Lua's arrays arrive as copies, so the
// moved outline is read back through trackingWorldPolygon. Writing baseOffset also recomputes the
// tracking rectangle, which otherwise is taken only when the component is created.
#include "city/camera/CameraLua.h"
#include "city/camera/CameraTrackMove.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterCameraTrackMoveLua() {
  Lua::Class<OffsetValue>("Halvorn.City.OffsetValue")
      .Constructor<>()
      .Field("Percent", &OffsetValue::Percent)
      .Field("value", &OffsetValue::value)
      .Property("Value", &OffsetValue::Value, &OffsetValue::SetValue);
  Lua::Class<ScreenOffset>("Halvorn.City.ScreenOffset")
      .Constructor<>()
      .Field("Left", &ScreenOffset::Left)
      .Field("Right", &ScreenOffset::Right)
      .Field("Top", &ScreenOffset::Top)
      .Field("Bottom", &ScreenOffset::Bottom);
  Lua::Class<CameraTrackMove>("Halvorn.City.CameraTrackMove")
      .Base<CameraInertiaMove>()
      .Method("SetTrackingTarget", &CameraTrackMove::SetTrackingTarget)
      .Property("baseOffset", [](const CameraTrackMove& t) { return t.baseOffset; },
                [](CameraTrackMove& t, ScreenOffset o) {
                  t.baseOffset = o;
                  t.ComputeBaseTrackArea();
                })
      .Field("basicTrackSpeed", &CameraTrackMove::basicTrackSpeed)
      .Field("addByDistance", &CameraTrackMove::addByDistance)
      .Property("trackingWorldPolygon", [](const CameraTrackMove& t) { return t.trackingWorldPolygon; })
      .Property("tracking", [](const CameraTrackMove& t) { return t.tracking; });
}

}  // namespace Halvorn::City
