// Lua surface of the floor distance.
#include "city/camera/CameraLua.h"
#include "city/camera/CameraMaxDepth.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// FloorPoint and FloorNormal are bare fields: writing them from Lua leaves Floor and MaxDistance
// as Awake computed them. Instance can be replaced by a script, because the property has a setter
// too.
void RegisterCameraMaxDepthLua() {
  Lua::Class<CameraMaxDepth>("Halvorn.City.CameraMaxDepth")
      .Base<Engine::Component>()
      .StaticProperty("Instance", [] { return CameraMaxDepth::Instance.Get(); },
                      [](CameraMaxDepth* c) { CameraMaxDepth::Instance = c; })
      .Field("FloorPoint", &CameraMaxDepth::FloorPoint)
      .Field("FloorNormal", &CameraMaxDepth::FloorNormal)
      .Field("MaxDistance", &CameraMaxDepth::MaxDistance);
}

}  // namespace Halvorn::City
