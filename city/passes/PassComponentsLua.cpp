// Lua surface of the passes' scene components: the distortion camera switch and the shadow
// camera's target and matrices.
#include "city/passes/ComputeHieghtOffset.h"
#include "city/passes/PassesLua.h"
#include "city/passes/PostDisortParams.h"
#include "city/passes/ShadowRT.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterPassComponentsLua() {
  Lua::Class<PostDisortParams>("PostDisortParams")
      .Base<Engine::Component>()
      .StaticField("dis_ref", &PostDisortParams::dis_ref)
      .StaticField("dis_cam", &PostDisortParams::dis_cam);
  Lua::Class<ShadowRT>("ShadowRT").Base<Engine::Component>();
  Lua::Class<ComputeHieghtOffset>("ComputeHieghtOffset")
      .Base<Engine::Component>()
      .Field("depth_camera", &ComputeHieghtOffset::depth_camera);
}

}  // namespace Halvorn::City
