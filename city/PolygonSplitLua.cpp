// Lua surface of the convex split: Halvorn.City.PolygonSplit.SplitPolygon(vertices, normal).
#include "city/PolygonSplitLua.h"

#include "city/PolygonSplit.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterPolygonSplitLua() {
  Lua::Class<PolygonSplit>("Halvorn.City.PolygonSplit").StaticMethod("SplitPolygon", &PolygonSplit::SplitPolygon);
}

}  // namespace Halvorn::City
