// Lua surface of the display components: VideoPlayerShowUrl1's fields (the one Lua drives), and
// every display component by type name for templates and AddComponent.
#include "media/video/VideoPlayerShow.h"
#include "media/video/VideoPlayerShow1.h"
#include "media/video/VideoPlayerShowUrl.h"
#include "media/video/VideoPlayerShowUrl1.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

// Registers five component types by name, but only VideoPlayerShowUrl1 also gets a Lua class with
// fields.
void RegisterVideoPlayerShowUrl1Lua() {
  Engine::ComponentRegistry::Register<VideoPlayerShow>("VideoPlayerShow");
  Engine::ComponentRegistry::Register<VideoPlayerShow1>("VideoPlayerShow1");
  Engine::ComponentRegistry::Register<VideoPlayerShowClip>("VideoPlayerShowClip");
  Engine::ComponentRegistry::Register<VideoPlayerShowUrl>("VideoPlayerShowUrl");
  Engine::ComponentRegistry::Register<VideoPlayerShowUrl1>("VideoPlayerShowUrl1");
  using U = VideoPlayerShowUrl1;
  // The Lua base is Engine::Component, not VideoPlayerShowBase, so the inherited fields such as
  // Scale and Center are listed here one by one. The component reads url, hasQuality, isLoop,
  // Scale, Size, Center and MaterialTypeString only in Awake, so set them before the object wakes;
  // replayOnEnable and firstFrameTexture are read again at each enabling.
  Lua::Class<U>("VideoPlayerShowUrl1")
      .Base<Engine::Component>()
      .Field("hasQuality", &U::hasQuality)
      .Field("url", &U::url)
      .Field("replayOnEnable", &U::replayOnEnable)
      .Field("isLoop", &U::isLoop)
      .Field("Scale", &U::Scale)
      .Field("MaterialTypeString", &U::MaterialTypeString)
      .Field("Center", &U::Center)
      .Field("Size", &U::Size)
      .Field("firstFrameTexture", &U::firstFrameTexture)
      .Property("_videoPlayer", [](const U& u) { return u._videoPlayer.Get(); },
                [](U& u, Video::VideoPlayer* p) { u._videoPlayer = p; });
}
