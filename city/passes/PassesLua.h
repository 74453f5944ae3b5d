#pragma once
// Lua surfaces of the render passes and the CPU render stand-in as the map masks use it, and of
// the passes' scene components. Each installs once per process.
namespace Halvorn::City {

void RegisterRenderPipelineLua();
void RegisterPassComponentsLua();

}  // namespace Halvorn::City
