#pragma once
// Lua surfaces of the small city components and the data assets. Each installs once per process.
namespace Halvorn {

namespace City {
void RegisterCityComponentsLua();
void RegisterDecorateResConfigLua();
}  // namespace City

void RegisterResourceFlyAnimConfigLua();

}  // namespace Halvorn
