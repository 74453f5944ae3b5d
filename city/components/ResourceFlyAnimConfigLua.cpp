// Lua surface of the resource fly-to animation asset. Nested values read from the asset are
// views into it, so Lua's writes reach the asset.
#include "city/components/AssetViewLua.h"
#include "city/components/ComponentsLua.h"
#include "city/components/ResourceFlyAnimConfig.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterResourceFlyAnimConfigLua() {
  using AssetViewLua::Record;
  // Each Record call registers two Lua classes, here Halvorn.BesselPoint for values made by Lua
  // and Halvorn.BesselPointView for values inside an asset. A field left out here is missing from
  // both.
  Record<BesselPoint>("Halvorn.BesselPoint")
      .Field("ratio", &BesselPoint::ratio)
      .Field("distance", &BesselPoint::distance)
      .Method("GetPoint", &BesselPoint::GetPoint);
  // Reading points through a view builds a new table of views, so appending to that table leaves
  // the asset's list as it was; assigning a whole table to points replaces the list.
  Record<ExplodeConfig>("Halvorn.ExplodeConfig")
      .Field("angle", &ExplodeConfig::angle)
      .Field("distance", &ExplodeConfig::distance)
      .Field("time", &ExplodeConfig::time)
      .Field("points", &ExplodeConfig::points)
      .Field("ease", &ExplodeConfig::ease)
      .Field("scale", &ExplodeConfig::scale);
  Record<PathConfig>("Halvorn.PathConfig")
      .Field("points", &PathConfig::points)
      .Field("speed", &PathConfig::speed)
      .Field("ease", &PathConfig::ease)
      .Field("scale", &PathConfig::scale);
  // Writes from Lua store the number as given, since the clamping is part of FromJson: a waitTime
  // of 20 set here stays 20.
  Record<LineConfig>("Halvorn.LineConfig")
      .Field("explode", &LineConfig::explode)
      .Field("waitTime", &LineConfig::waitTime)
      .Field("path", &LineConfig::path);
  Lua::Class<ResourceFlyAnimConfig> asset("Halvorn.ResourceFlyAnimConfig");
  asset.Base<Engine::DataAsset>();
  AssetViewLua::AssetMember(asset, "lines", &ResourceFlyAnimConfig::lines);
}

}  // namespace Halvorn
