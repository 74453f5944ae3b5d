// Lua surface of the resource fly-to animation asset.
#include "city/CityLua.h"
#include "city/ResourceFlyAnimConfig.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Binds the fly animation's settings to Lua as plain fields under fixed names, the asset last,
// after the four smaller types. Scripts find the types and fields by the quoted strings, so
// changing one breaks them, while renaming a C++ member does not.
void RegisterResourceFlyAnimConfigLua() {
  Lua::Class<BesselPoint>("Halvorn.BesselPoint")
      .Constructor<>()
      .Field("ratio", &BesselPoint::ratio)
      .Field("distance", &BesselPoint::distance)
      .Method("GetPoint", &BesselPoint::GetPoint);
  Lua::Class<ExplodeConfig>("Halvorn.ExplodeConfig")
      .Constructor<>()
      .Field("angle", &ExplodeConfig::angle)
      .Field("distance", &ExplodeConfig::distance)
      .Field("time", &ExplodeConfig::time)
      .Field("points", &ExplodeConfig::points)
      .Field("ease", &ExplodeConfig::ease)
      .Field("scale", &ExplodeConfig::scale);
  Lua::Class<PathConfig>("Halvorn.PathConfig")
      .Constructor<>()
      .Field("points", &PathConfig::points)
      .Field("speed", &PathConfig::speed)
      .Field("ease", &PathConfig::ease)
      .Field("scale", &PathConfig::scale);
  Lua::Class<LineConfig>("Halvorn.LineConfig")
      .Constructor<>()
      .Field("explode", &LineConfig::explode)
      .Field("waitTime", &LineConfig::waitTime)
      .Field("path", &LineConfig::path);
  // Unlike the four types above, the asset is bound with a base and without a Constructor entry,
  // so this registration offers scripts its lines but no way to build one.
  Lua::Class<ResourceFlyAnimConfig>("Halvorn.ResourceFlyAnimConfig")
      .Base<Engine::DataAsset>()
      .Field("lines", &ResourceFlyAnimConfig::lines);
}

}  // namespace Halvorn
