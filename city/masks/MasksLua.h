#pragma once
// Lua surfaces of the map masks: the fog tiles and the fog mask builder, the alliance territory
// texture and the terrain texture. Each installs once per process.
namespace Halvorn::City {

void RegisterWarFogHelperLua();
void RegisterGenFogMaskLua();
void RegisterAllianceTextureGenerateLua();
void RegisterMapTextureHelperLua();

}  // namespace Halvorn::City
