#pragma once
// Lua surface of the render passes and the CPU render stand-in as the map masks use it; once
// per process.
namespace Halvorn::City {

void RegisterRenderPipelineLua();

}  // namespace Halvorn::City
