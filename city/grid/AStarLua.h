#pragma once
namespace Halvorn {

// Installs the Lua surface of AStar and CityDataManager; once per process.
void RegisterAStarLua();
void RegisterCityDataManagerLua();

}  // namespace Halvorn
