#pragma once
namespace Halvorn {

// Installs the Lua surface of the whole city folder and registers its component types by name
// (and the sorting layer "CityBuilding"); once per process.
void RegisterCityLua();

namespace City {
// The component types by name, the data asset types and the sorting layer.
void RegisterCityComponents();
}  // namespace City

}  // namespace Halvorn
