// Lua surface of the video player pool (VideoPlayerPool.Instance).
#include "media/video/VideoPlayerPool.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

// Lua reaches the pool through Instance, which creates it on the first read. The counts and
// ResetVideoPlayer are not bound, so Lua works by taking and returning players.
void RegisterVideoPlayerPoolLua() {
  using P = VideoPlayerPool;
  Engine::ComponentRegistry::Register<P>("VideoPlayerPool");
  Lua::Class<P>("VideoPlayerPool")
      .Base<Engine::Component>()
      .StaticProperty("Instance", [] { return &P::Instance(); })
      .Field("MaxVideoPlayerCount", &P::MaxVideoPlayerCount)
      .Method("GetVideoPlayer", &P::GetVideoPlayer)
      .Method("ReturnVideoPlayer", &P::ReturnVideoPlayer);
}
