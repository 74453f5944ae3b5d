#pragma once
// Reusable video players: components and Lua take one and give it back instead of making
// players each time. Every player it makes carries a VideoPlayerSupport and is a child of the
// pool's object ("VideoPlayerPool", kept across scene changes). Free players are a stack: the
// last given back is the first taken. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerPool : public Engine::Component {
 public:
  static inline Engine::Ref<VideoPlayerPool> _instance;
  // Made on first use.
  static VideoPlayerPool& Instance();

  // Not enforced: Lua reads and sets it.
  int32_t MaxVideoPlayerCount = 10;

  // An active player with the settings of ResetVideoPlayer.
  Video::VideoPlayer* GetVideoPlayer();
  // Stopped, detached from its render target, made inactive and kept for reuse. A player given
  // back twice is kept once.
  void ReturnVideoPlayer(Video::VideoPlayer* player);
  // Play on awake on, looping off, URL source, only its own texture filled, no audio, speed 1,
  // wait for the first frame; then stopped.
  static void ResetVideoPlayer(Video::VideoPlayer* player);

  size_t FreeCount() const { return _videoPlayerPools.size(); }
  size_t UsedCount() const { return _videoPlayerUses.size(); }

 protected:
  void OnDestroy() override;

 private:
  static bool Holds(const std::vector<Engine::Ref<Video::VideoPlayer>>& list, const Video::VideoPlayer* player);
  static void Drop(std::vector<Engine::Ref<Video::VideoPlayer>>& list, const Video::VideoPlayer* player);

  std::vector<Engine::Ref<Video::VideoPlayer>> _videoPlayerPools;
  std::vector<Engine::Ref<Video::VideoPlayer>> _videoPlayerUses;
};

// Installs the Lua surface of the pool; once per process.
void RegisterVideoPlayerPoolLua();
