// Lua surface of the wall data component.
#include "city/grid/GridLua.h"
#include "city/grid/Wall.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterWallLua() {
  // The strings are the names scripts see and the member pointers are the C++ side, so a member
  // can be renamed freely while a changed string breaks its scripts.
  Lua::Class<WallInfo>("Halvorn.City.WallInfo")
      .Base<Engine::Component>()
      .Field("id", &WallInfo::id)
      .Field("category", &WallInfo::category)
      .Field("x", &WallInfo::x)
      .Field("y", &WallInfo::y)
      .Field("width", &WallInfo::width)
      .Field("height", &WallInfo::height)
      .Field("belongAreas", &WallInfo::belongAreas)
      .Field("offset", &WallInfo::offset);
}

}  // namespace Halvorn::City
