// Lua surface of the city objects' sprite sorting.
#include "city/grid/GridLua.h"
#include "city/grid/DepthForCamera.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// The static fields are shared by all instances. Changing spritemap_start_index or
// spritemap_cur_index affects only textures recorded afterwards, since known ones keep the order
// stored in order_list, which is not exposed here.
void RegisterDepthForCameraLua() {
  Lua::Class<DepthForCamera>("Halvorn.City.DepthForCamera")
      .Base<Engine::Component>()
      .Method("SetOrder", &DepthForCamera::SetOrder)
      .Property("Depth", &DepthForCamera::Depth, &DepthForCamera::SetDepth)
      .Property("Layer", &DepthForCamera::Layer, &DepthForCamera::SetLayer)
      .Field("LayerId", &DepthForCamera::LayerId)
      .StaticField("spritemap", &DepthForCamera::spritemap)
      .StaticField("spritemap_start_index", &DepthForCamera::spritemap_start_index)
      .StaticField("spritemap_cur_index", &DepthForCamera::spritemap_cur_index);
}

}  // namespace Halvorn::City
