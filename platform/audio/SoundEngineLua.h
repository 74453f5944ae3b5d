#pragma once
namespace AudioEngine {
// AudioEngine.SoundEngine for Lua: what the stand-in plays, its buses and banks.
void RegisterSoundEngineLua();
}  // namespace AudioEngine
