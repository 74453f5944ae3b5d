// Lua surface of the pooled player's playback interface (VideoPlayerSupport, VideoPlayerState).
#include "media/video/VideoPlayerSupport.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

// Makes the support usable from Lua: the component by name, the state values and the guarded
// playback calls. LoadVideo, LoadVideo_Editor and the stall fields are not exposed.
void RegisterVideoPlayerSupportLua() {
  using S = VideoPlayerSupport;
  Engine::ComponentRegistry::Register<S>("VideoPlayerSupport");
  // The numbers are written out by hand and must match VideoPlayerState, since Lua compares them
  // with the state field.
  Lua::Enum<VideoPlayerState>("VideoPlayerState", {{"None", 0}, {"Playing", 1}, {"Pausing", 2}, {"Stopped", 3}});
  Lua::Class<S>("VideoPlayerSupport")
      .Base<Engine::Component>()
      .Field("state", &S::state)
      .Method("Play", &S::Play)
      .Method("Pause", &S::Pause)
      .Method("Stop", &S::Stop)
      .Method("Resume", &S::Resume)
      .Method("JumpToTime", &S::JumpToTime)
      .Method("GetTime", &S::GetTime)
      .Method("GetLength", &S::GetLength)
      .Method("JumpToFrame", &S::JumpToFrame)
      .Method("GetFrame", &S::GetFrame)
      .Method("GetFrameCount", &S::GetFrameCount)
      .Method("SaveFirstFrameTexture", &S::SaveFirstFrameTexture);
}
