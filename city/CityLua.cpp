#include "city/CityLua.h"

#include "city/AStarLua.h"
#include "city/PolygonSplitLua.h"

namespace Halvorn {

void RegisterCityLua() {
  RegisterAStarLua();
  RegisterCityDataManagerLua();
  City::RegisterPolygonSplitLua();
}

}  // namespace Halvorn
