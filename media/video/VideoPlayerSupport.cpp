/*
 * Runs a small state machine over the player on the same object. Play moves None or Stopped to
 * Playing, Pause and Resume switch between Playing and Pausing, Stop leads to Stopped and
 * disabling to None. Play only starts the load; the player's prepare event starts the picture, and
 * the event handlers for preparing, seeking and looping act only in Playing, so a video paused
 * while loading stays still. Update watches the player's time and repeats the last Play when it
 * stops moving.
 */
#include "media/video/VideoPlayerSupport.h"

#include "media/video/VideoFrameCapture.h"
#include "media/video/VideoPlayerHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

using Engine::EngineLog;

Video::VideoPlayer* VideoPlayerSupport::VideoPlayer() {
  if (!_videoPlayer) _videoPlayer = GetComponent<Video::VideoPlayer>();
  return _videoPlayer.Get();
}

void VideoPlayerSupport::Awake() { Attach(); }

void VideoPlayerSupport::Attach() {
  Video::VideoPlayer* player = VideoPlayer();
  if (!player) return;
  // Detach removes the handlers from this remembered player, without a new component lookup while
  // the object is being destroyed.
  attachedTo_ = player;
  onPrepared_ = player->prepareCompleted.Add([this](Video::VideoPlayer* p) {
    if (state != VideoPlayerState::Playing) return;
    // A playTime of -1 makes the next Update see a changed time and restart the stall clock, so
    // time spent preparing is not counted.
    playTime = -1;
    p->Play();
  });
  onSeek_ = player->seekCompleted.Add([this](Video::VideoPlayer* p) {
    // A jump made while paused moves the picture without starting playback.
    if (state != VideoPlayerState::Playing) return;
    playTime = -1;
    p->Play();
  });
  onLoop_ = player->loopPointReached.Add([this](Video::VideoPlayer* p) {
    if (state != VideoPlayerState::Playing) return;
    if (catckIsLooping) {
      p->SetFrame(0);  // the finished seek plays on
    } else {
      p->Pause();
      // The end of a video without looping counts as a pause: Resume can play it again, but a Play
      // with another url is ignored until Stop is called.
      state = VideoPlayerState::Pausing;
    }
  });
  // An error is only logged and the state stays as it was, so after a failed load Stop is needed
  // before Play is accepted again.
  onError_ = player->errorReceived.Add([](Video::VideoPlayer* p, const std::string& message) {
    EngineLog::LogError("VideoPlayerShow Error on device " + Engine::SystemInfo::deviceModel + ": " + message +
                        ", url: " + p->url);
  });
}

void VideoPlayerSupport::Detach() {
  if (Video::VideoPlayer* player = attachedTo_.Get()) {
    player->prepareCompleted.Remove(onPrepared_);
    player->seekCompleted.Remove(onSeek_);
    player->loopPointReached.Remove(onLoop_);
    player->errorReceived.Remove(onError_);
  }
  attachedTo_ = nullptr;
}

void VideoPlayerSupport::OnDisable() {
  if (Video::VideoPlayer* player = VideoPlayer()) {
    VideoPlayerHelper::CancelLoad(*player);
    player->Stop();
  }
  // None lets the next user of a pooled player call Play. Enabling alone does not bring the old
  // video back.
  state = VideoPlayerState::None;
}

void VideoPlayerSupport::OnDestroy() {
  Detach();
  state = VideoPlayerState::None;
}

void VideoPlayerSupport::Play(const std::string& url, bool hasQuality, bool loop) {
  // A second Play during playback or pause is ignored, even with a different url; call Stop first
  // to switch videos.
  if (state != VideoPlayerState::None && state != VideoPlayerState::Stopped) return;
  catckUrl = url;
  catchHasQuality = hasQuality;
  catckIsLooping = loop;
  LoadVideo(url, hasQuality);
  state = VideoPlayerState::Playing;
}

void VideoPlayerSupport::Pause() {
  if (state != VideoPlayerState::Playing) return;
  if (Video::VideoPlayer* player = VideoPlayer()) player->Pause();
  state = VideoPlayerState::Pausing;
}

void VideoPlayerSupport::Resume(bool fromFirstFrame) {
  if (state != VideoPlayerState::Pausing) return;
  if (Video::VideoPlayer* player = VideoPlayer()) {
    if (fromFirstFrame) player->SetFrame(0);
    // The engine clock ran on during the pause, so without this reset the unchanged player time
    // could look like a stall at once.
    playTime = -1;
    player->Play();
  }
  state = VideoPlayerState::Playing;
}

void VideoPlayerSupport::Stop() {
  if (state != VideoPlayerState::Playing && state != VideoPlayerState::Pausing) return;
  if (Video::VideoPlayer* player = VideoPlayer()) {
    VideoPlayerHelper::CancelLoad(*player);  // a download still under way must not prepare it
    player->Stop();
  }
  state = VideoPlayerState::Stopped;
}

// The position is handed to the player as given, with no range check here. In Playing, the seek
// handler continues playback afterwards.
void VideoPlayerSupport::JumpToTime(double seconds) {
  if (state != VideoPlayerState::Playing && state != VideoPlayerState::Pausing) return;
  if (Video::VideoPlayer* player = VideoPlayer()) player->SetTime(seconds);
}

void VideoPlayerSupport::JumpToFrame(int64_t frame) {
  if (state != VideoPlayerState::Playing && state != VideoPlayerState::Pausing) return;
  if (Video::VideoPlayer* player = VideoPlayer()) player->SetFrame(frame);
}

double VideoPlayerSupport::GetTime() {
  Video::VideoPlayer* player = VideoPlayer();
  return player ? player->time() : 0.0;
}

double VideoPlayerSupport::GetLength() {
  Video::VideoPlayer* player = VideoPlayer();
  return player ? player->length() : 0.0;
}

int64_t VideoPlayerSupport::GetFrame() {
  Video::VideoPlayer* player = VideoPlayer();
  return player ? player->frame() : 0;
}

int64_t VideoPlayerSupport::GetFrameCount() {
  Video::VideoPlayer* player = VideoPlayer();
  return player ? static_cast<int64_t>(player->frameCount()) : 0;
}

// Loads without touching the state or the remembered arguments: in None or Stopped the video is
// prepared but not started, and a stall restart would still use the last Play.
void VideoPlayerSupport::LoadVideo(const std::string& url, bool hasQuality) {
  VideoPlayerHelper::LoadVideo_Url(VideoPlayer(), url, hasQuality);
}

void VideoPlayerSupport::LoadVideo_Editor(std::string url, bool hasQuality) {
  Video::VideoPlayer* player = VideoPlayer();
  if (!player) return;
  const std::string suffix = VideoPlayerHelper::GetVideoExtension(hasQuality);
  // The suffix goes before the file's extension: with a suffix "_x", "intro/a.mp4" becomes
  // "intro/a_x.mp4". Splitting off the folder first keeps a dot in a folder name from being taken
  // for the extension; a file without a dot gets the suffix at its end.
  if (hasQuality && !suffix.empty()) {
    const size_t slash = url.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : url.substr(0, slash);
    std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
    const size_t dot = file.rfind('.');
    file.insert(dot == std::string::npos ? file.size() : dot, suffix);
    url = folder + "/" + file;
  }
  player->url = Engine::Application::dataPath + "/Video1/" + url;
  player->Prepare();
}

void VideoPlayerSupport::SaveFirstFrameTexture(const std::string& path) {
  Video::VideoPlayer* player = VideoPlayer();
  if (!player || !player->texture()) {
    EngineLog::LogError("_videoPlayer or its texture is null, cannot capture first frame.");
    return;
  }
  // Writes whatever picture the texture holds, without seeking. The state is not changed, and
  // Update ignores a player that is not playing, so this pause is no stall.
  player->Pause();
  std::string error;
  if (!VideoFrameCapture::SaveJpeg(*player->texture(), path, error))
    EngineLog::LogError("SaveFirstFrameTexture: " + error);
}

void VideoPlayerSupport::Update() {
  if (state != VideoPlayerState::Playing) return;
  Video::VideoPlayer* player = VideoPlayer();
  if (!player || !player->isPrepared() || !player->isPlaying()) return;
  const double now = Engine::Time::timeAsDouble;  // the player's own clock
  if (player->time() != playTime) {
    playTime = player->time();
    realtimeTimeRun = now;
  } else if (now - realtimeTimeRun > kStallSeconds) {
    const std::string url = catckUrl;
    const bool hasQuality = catchHasQuality, loop = catckIsLooping;
    // Stop must come first, since Play does nothing while the state is Playing. The arguments are
    // copied because Play writes the same fields it would be reading from.
    Stop();
    Play(url, hasQuality, loop);
  }
}
