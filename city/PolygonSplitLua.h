#pragma once
namespace Halvorn::City {

// Installs the Lua surface of PolygonSplit; once per process.
void RegisterPolygonSplitLua();

}  // namespace Halvorn::City
