#pragma once
// Lua surfaces of the city camera: the movers, the glide, the area limit, floor depth, the camera
// settings and the overlay camera stack; and the component types Lua adds by name.
namespace Halvorn {

void RegisterCameraLua();

namespace City {
void RegisterCameraMoveLua();
void RegisterCameraInertiaMoverLua();
void RegisterCameraAreaLimitLua();
void RegisterCameraMaxDepthLua();
void RegisterCameraConfigLua();
void RegisterCameraMoveConfigLua();
void RegisterCameraTrackMoveLua();
}  // namespace City

void RegisterCameraStackManagerLua();

}  // namespace Halvorn
