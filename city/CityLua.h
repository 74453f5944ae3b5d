#pragma once
namespace Halvorn {

// Installs the Lua surface of the city folder, the camera's aside (RegisterCameraLua in
// camera/CameraLua.h), and registers its component types by name (and the sorting layer
// "CityBuilding"); once per process.
void RegisterCityLua();

namespace City {
// The component types by name, the data asset types and the sorting layer.
void RegisterCityComponents();
}  // namespace City

}  // namespace Halvorn
