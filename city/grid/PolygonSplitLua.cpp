// Lua surface of the convex split: Halvorn.City.PolygonSplit.SplitPolygon(vertices, normal).
#include "city/grid/GridLua.h"

#include "city/grid/PolygonSplit.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterPolygonSplitLua() {
  Lua::Class<PolygonSplit>("Halvorn.City.PolygonSplit")
      .Base<Engine::Component>()
      .StaticMethod("SplitPolygon", &PolygonSplit::SplitPolygon);
}

}  // namespace Halvorn::City
