#pragma once
// Installs the Lua surface of the video side: the player stand-in, the helper, the pool and its
// playback support, and the display components; once per process. The app's background shaders
// are made known to the headless engine by name here.
void RegisterVideoLua();
