// Lua surface of the video player stand-in (Video.VideoPlayer): the player's controls and state,
// and the fault switches the sample and tests use.
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/video/VideoPlayer.h"

namespace Video {

// Binds the player together with the engine types a script needs to show and check its picture:
// the render texture, and the mesh components that a material override draws through.
void RegisterVideoPlayerLua() {
  using P = VideoPlayer;
  // The numbers repeat the C++ enumerators by hand, so a change to either enum must be made here
  // as well.
  Lua::Enum<VideoSource>("Video.VideoSource", {{"VideoClip", 0}, {"Url", 1}});
  Lua::Enum<VideoRenderMode>("Video.VideoRenderMode", {{"CameraFarPlane", 0}, {"CameraNearPlane", 1},
                                                      {"RenderTexture", 2}, {"MaterialOverride", 3}, {"APIOnly", 4}});
  // Both counters have a getter and no setter; Deliver moves them through ReceiveFrame.
  Lua::Class<Engine::RenderTexture>("Engine.RenderTexture")
      .Base<Engine::Texture>()
      .Property("framesReceived", &Engine::RenderTexture::framesReceived)
      .Property("lastFrame", &Engine::RenderTexture::lastFrame);
  Engine::ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
  Engine::ComponentRegistry::Register<Engine::MeshFilter>("MeshFilter");
  Engine::ComponentRegistry::Register<Engine::MeshRenderer>("MeshRenderer");
  // The size is unsigned in C++ and is handed over as a signed 64-bit integer, like the counts
  // further down.
  Lua::Class<Engine::Mesh>("Engine.Mesh").Property("vertexCount", [](const Engine::Mesh& m) {
    return static_cast<int64_t>(m.vertices.size());
  });
  Lua::Class<Engine::MeshFilter>("Engine.MeshFilter").Base<Engine::Component>().Field("mesh", &Engine::MeshFilter::mesh);
  Lua::Class<Engine::MeshRenderer>("Engine.MeshRenderer").Base<Engine::Renderer>();
  // Assigning time or frame goes through SetTime or SetFrame, so it is a seek: reading the
  // property back in the same frame still gives the old position, and before the clip is prepared
  // the assignment is ignored. The notices are not bound, so a script follows progress by polling
  // isPrepared, isPlaying and time.
  Lua::Class<VideoPlayer>("Video.VideoPlayer")
      .Base<Engine::Component>()
      .Field("url", &P::url)
      .Field("source", &P::source)
      .Field("isLooping", &P::isLooping)
      .Field("playOnAwake", &P::playOnAwake)
      .Field("playbackSpeed", &P::playbackSpeed)
      .Field("renderMode", &P::renderMode)
      .Property("isPrepared", &P::isPrepared)
      .Property("isPlaying", &P::isPlaying)
      .Property("isPaused", &P::isPaused)
      .Property("time", &P::time, [](P& p, double t) { p.SetTime(t); })
      .Property("frame", &P::frame, [](P& p, int64_t f) { p.SetFrame(f); })
      .Property("length", &P::length)
      .Property("frameCount", [](const P& p) { return static_cast<int64_t>(p.frameCount()); })
      .Property("width", [](const P& p) { return static_cast<int64_t>(p.width()); })
      .Property("height", [](const P& p) { return static_cast<int64_t>(p.height()); })
      .Property("texture", &P::texture)
      .Method("Prepare", &P::Prepare)
      .Method("Play", &P::Play)
      .Method("Pause", &P::Pause)
      .Method("Stop", &P::Stop)
      .Method("InjectPrepareFailure", &P::InjectPrepareFailure)
      .Method("SetStalled", &P::SetStalled)
      .Property("stalled", &P::stalled)
      .Method("InjectError", &P::InjectError);
}

}  // namespace Video
