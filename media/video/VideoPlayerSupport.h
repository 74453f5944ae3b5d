#pragma once
// A guarded play/pause/resume/stop interface over the video player on the same scene object,
// with a state of its own. It loops the video itself (the player's looping stays off), plays again
// after every finished seek, and starts the whole video again when the player's clock stands
// still for more than a second of real time while it plays. Calls made in a state that does not
// accept them do nothing. Main thread only.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/video/VideoPlayer.h"

enum class VideoPlayerState : int32_t { None = 0, Playing = 1, Pausing = 2, Stopped = 3 };

class VideoPlayerSupport : public Engine::Component {
 public:
  VideoPlayerState state = VideoPlayerState::None;
  // The player time the stall check saw last; -1 before any.
  double playTime = -1;
  // Engine time (scaled, the clock the player advances on) when playTime last changed.
  double realtimeTimeRun = 0;
  // The arguments of the last accepted Play, for the restart.
  std::string catckUrl;
  bool catchHasQuality = false;
  bool catckIsLooping = false;

  // The player of this object, looked up when first needed; none when there is none.
  Video::VideoPlayer* VideoPlayer();

  void Play(const std::string& url, bool hasQuality, bool loop);
  void Pause();
  void Resume(bool fromFirstFrame);
  void Stop();
  void JumpToTime(double seconds);
  void JumpToFrame(int64_t frame);
  double GetTime();
  double GetLength();
  int64_t GetFrame();
  int64_t GetFrameCount();
  void LoadVideo(const std::string& url, bool hasQuality);
  // Development aid: the video under the project's data folder "Video1/".
  void LoadVideo_Editor(std::string url, bool hasQuality);
  // Development aid: pauses and writes the player's picture to `path` as JPEG (VideoFrameCapture).
  void SaveFirstFrameTexture(const std::string& path);

  // Stall limit, in scaled seconds: a game paused through the time scale is not a stall.
  static constexpr double kStallSeconds = 1.0;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Attach();
  void Detach();

  Engine::Ref<Video::VideoPlayer> _videoPlayer;
  Engine::Ref<Video::VideoPlayer> attachedTo_;
  int onPrepared_ = 0, onSeek_ = 0, onLoop_ = 0, onError_ = 0;
};

// Installs the Lua surface of the pool and the support (VideoPlayerPool, VideoPlayerSupport,
// VideoPlayerState); once per process.
void RegisterVideoPlayerSupportLua();
