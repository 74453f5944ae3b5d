#pragma once
// Lua surfaces and type names of the engine UI widgets, the raycast ordering, the timeline track
// players and the small scene components; once per process.
namespace Halvorn::UI {
void RegisterUIComponentsLua();
}
