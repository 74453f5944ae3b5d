/*
 * Keeps a player as a small set of flags plus a clock, which calls such as Prepare, Play and
 * SetTime change and Update acts on once a frame. Update takes the first job that applies: finish
 * a prepare, carry out a seek, or advance the clock. FinishPrepare fills the clip data that the
 * frame arithmetic needs, so playback and seeks do nothing until it has succeeded. Deliver then
 * turns the clock into a frame index and passes on each change.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Video {

namespace {

std::shared_ptr<IVideoDecoder>& Decoder() {
  static std::shared_ptr<IVideoDecoder> decoder = std::make_shared<DescriptionDecoder>();
  return decoder;
}

}  // namespace

void VideoPlayer::SetDecoder(std::shared_ptr<IVideoDecoder> decoder) {
  // Null brings the default decoder back. Clips already prepared are unaffected, since the decoder
  // is asked only in FinishPrepare.
  Decoder() = decoder ? std::move(decoder) : std::make_shared<DescriptionDecoder>();
}

void VideoPlayer::Awake() {
  const bool hasSource = source == VideoSource::Url ? !url.empty() : clip != nullptr;
  if (playOnAwake && hasSource) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Prepare() {
  if (preparing_) return;  // the finishing prepare opens whatever the source is by then
  if (prepared_) {
    const bool same = source == preparedSource_ &&
                      (source == VideoSource::Url ? url == preparedUrl_ : clip == preparedClip_);
    if (same) return;
    // Another video: the one held is let go, as a new source makes the engine's player do.
    prepared_ = playing_ = paused_ = false;
    seekTo_.reset();
    time_ = 0.0;
    delivered_ = -1;
  }
  preparing_ = true;
}

void VideoPlayer::Play() {
  if (!prepared_) {
    // Set before Prepare, which returns early when one is under way; that prepare then starts
    // playback too.
    playWhenPrepared_ = true;
    Prepare();
    return;
  }
  if (!playing_) Start_();
}

void VideoPlayer::Start_() {
  playing_ = true;
  paused_ = false;
  // After a non-looping end the clock rests at the length, and without this rewind the next Update
  // would end playback again.
  if (time_ >= info_.length) time_ = 0.0;
  started.Invoke(this);
}

void VideoPlayer::Pause() {
  playWhenPrepared_ = false;
  if (!prepared_) return;
  playing_ = false;
  paused_ = true;
}

void VideoPlayer::Stop() {
  preparing_ = prepared_ = playing_ = paused_ = playWhenPrepared_ = false;
  seekTo_.reset();
  time_ = 0.0;
  delivered_ = -1;
  stalled_ = false;  // a stall lasts until the player lets go of the clip
}

void VideoPlayer::SetTime(double seconds) {
  if (!prepared_) return;
  seekTo_ = std::clamp(seconds, 0.0, info_.length);
}

int64_t VideoPlayer::frame() const {
  if (!prepared_) return -1;
  // The small offset keeps a rounded product such as 4.9999999 on frame 5. At the very end, 2 s at
  // 10 fps gives 20, clamped to 19.
  const auto f = static_cast<int64_t>(std::floor(time_ * info_.frameRate + 1e-6));
  return std::clamp<int64_t>(f, 0, info_.frameCount() - 1);
}

void VideoPlayer::SetFrame(int64_t frame) {
  if (!prepared_) return;
  SetTime(static_cast<double>(std::clamp<int64_t>(frame, 0, info_.frameCount() - 1)) / info_.frameRate);
}

std::shared_ptr<Engine::Texture> VideoPlayer::texture() const {
  if (renderMode == VideoRenderMode::RenderTexture) return targetTexture;
  return prepared_ ? own_ : nullptr;
}

void VideoPlayer::FinishPrepare() {
  preparing_ = false;
  std::string error;
  std::optional<VideoClipInfo> info;
  if (failPrepare_) {
    error = *failPrepare_;
    failPrepare_.reset();
  } else if (source == VideoSource::Url) {
    info = Decoder()->Open(url, error);
  } else if (clip) {
    info = clip->info;
  } else {
    error = "No video clip";
  }
  if (!info) {
    // Drops the waiting Play, so a later Prepare that succeeds does not start by itself.
    playWhenPrepared_ = false;
    errorReceived.Invoke(this, error);
    return;
  }
  info_ = *info;
  prepared_ = true;
  preparedSource_ = source;
  preparedUrl_ = url;
  preparedClip_ = clip;
  time_ = 0.0;
  delivered_ = -1;
  if (!own_ || own_->width() != std::max(info_.width, 1) || own_->height() != std::max(info_.height, 1)) {
    own_ = std::make_shared<Engine::RenderTexture>(info_.width, info_.height, 0);
    own_->name = "VideoPlayer texture";
  }
  prepareCompleted.Invoke(this);
  // Tested again after the notice, because a handler may have called Stop, Pause or Play.
  if (prepared_ && playWhenPrepared_ && !playing_) {
    playWhenPrepared_ = false;
    Start_();
  }
}

void VideoPlayer::Deliver() {
  const int64_t f = frame();
  if (f == delivered_) return;
  delivered_ = f;
  std::shared_ptr<Engine::RenderTexture> target = own_;
  if (renderMode == VideoRenderMode::RenderTexture) {
    target = targetTexture;
  } else if (renderMode == VideoRenderMode::MaterialOverride && targetMaterialRenderer) {
    if (auto material = targetMaterialRenderer->material()) material->SetTexture(targetMaterialProperty, own_);
  }
  if (target) target->ReceiveFrame(f);
  if (sendFrameReadyEvents) frameReady.Invoke(this, f);
}

void VideoPlayer::Update() {
  if (pendingError_) {
    const std::string message = *pendingError_;
    pendingError_.reset();
    errorReceived.Invoke(this, message);
  }
  if (preparing_) {
    FinishPrepare();
    return;
  }
  if (!prepared_) return;
  if (seekTo_) {
    time_ = *seekTo_;
    seekTo_.reset();
    // Forces a delivery even when the seek lands on the frame already shown; while paused, nothing
    // is delivered.
    delivered_ = -1;
    seekCompleted.Invoke(this);
    if (playing_) Deliver();
    return;
  }
  if (!playing_) return;
  bool ended = false;
  if (!stalled_) {
    time_ += static_cast<double>(Engine::Time::deltaTime) * playbackSpeed;
    if (time_ >= info_.length) {
      ended = true;
      if (isLooping) {
        // Keeps the overshoot: 2.05 s in a 2 s clip continues at 0.05 s.
        time_ = std::fmod(time_, info_.length);
      } else {
        time_ = info_.length;
        playing_ = false;
      }
    }
  }
  if (!ended || isLooping) Deliver();
  // Raised last, so a handler that calls Play finds playback ended and restarts from zero.
  if (ended) loopPointReached.Invoke(this);
}

}  // namespace Video
