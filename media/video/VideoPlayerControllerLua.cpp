// Lua surface of the clip test panel (Halvorn.VideoPlayerController).
#include "media/video/VideoPlayerController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Binds the panel's state and its three button handlers to Lua. The object references go through
// getter and setter lambdas: Lua receives the raw pointer from Get, and an assignment is stored
// back into the component's Ref. Plain values such as the clip index and the label text are bound
// by member pointer. Start and Update are protected and are not exposed.
void RegisterVideoPlayerControllerLua() {
  using C = VideoPlayerController;
  Engine::ComponentRegistry::Register<C>("VideoPlayerController");
  // RawImage gets its binding here too, because the rawImage property below hands one to Lua.
  Engine::ComponentRegistry::Register<Engine::RawImage>("RawImage");
  Lua::Class<Engine::RawImage>("Engine.RawImage").Base<Engine::Component>().Field("texture", &Engine::RawImage::texture);
  // Elements of videoClips reach Lua as this class, with originalPath as the one field bound here.
  Lua::Class<Video::VideoClip>("Video.VideoClip").Field("originalPath", &Video::VideoClip::originalPath);
  Lua::Class<C>("Halvorn.VideoPlayerController")
      .Base<Engine::Component>()
      .Property("videoPlayer", [](const C& c) { return c.videoPlayer.Get(); },
                [](C& c, Video::VideoPlayer* p) { c.videoPlayer = p; })
      .Property("rawImage", [](const C& c) { return c.rawImage.Get(); },
                [](C& c, Engine::RawImage* r) { c.rawImage = r; })
      .Field("currentClipIndex", &C::currentClipIndex)
      .Field("text_PlayOrPause", &C::text_PlayOrPause)
      .Property("button_PlayOrPause", [](const C& c) { return c.button_PlayOrPause.Get(); },
                [](C& c, Engine::GameObject* g) { c.button_PlayOrPause = g; })
      .Property("button_Pre", [](const C& c) { return c.button_Pre.Get(); },
                [](C& c, Engine::GameObject* g) { c.button_Pre = g; })
      .Property("button_Next", [](const C& c) { return c.button_Next.Get(); },
                [](C& c, Engine::GameObject* g) { c.button_Next = g; })
      .Field("videoClips", &C::videoClips)
      .Method("OnPlayOrPauseVideo", &C::OnPlayOrPauseVideo)
      .Method("OnPreVideo", &C::OnPreVideo)
      .Method("OnNextVideo", &C::OnNextVideo);
}

}  // namespace Halvorn
