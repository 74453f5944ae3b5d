#pragma once
namespace Halvorn {
// Halvorn.AudioManager for Lua, and its component type "AudioManager".
void RegisterAudioManagerLua();
}  // namespace Halvorn
