#pragma once
// Lua surfaces of the city grid: the path finder and the grid model, the convex split, the
// sprite sorting and the walls. Each installs once per process.
namespace Halvorn {

void RegisterAStarLua();
void RegisterCityDataManagerLua();

namespace City {
void RegisterPolygonSplitLua();
void RegisterDepthForCameraLua();
void RegisterWallLua();
}  // namespace City

}  // namespace Halvorn
