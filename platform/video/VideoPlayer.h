#pragma once
// The video player stand-in: a scene component that plays a clip or URL on the engine clock. No
// picture is decoded (IVideoDecoder only describes the clip); each new frame is handed to the
// render target as a frame count (RenderTexture::ReceiveFrame), which tests read.
//
// Prepare finishes on a later frame (prepareCompleted); a Prepare after the url or clip changed
// lets the prepared video go and opens the new one. Play without a prepared clip prepares
// first. While playing, time advances by the frame's scaled delta times playbackSpeed; reaching
// the length raises loopPointReached and then wraps (isLooping) or ends playback. Seeks (time,
// frame) finish on a later frame (seekCompleted). Faults tests inject: a prepare that fails, a
// stall (time stops advancing while the player still says it plays), an error notice.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Renderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoEvent.h"

namespace Video {

enum class VideoSource { VideoClip = 0, Url = 1 };
enum class VideoRenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };

class VideoPlayer : public Engine::Component {
 public:
  using Notice = VideoEvent<VideoPlayer*>;

  // The decoder every player opens clips with; the stand-in's by default. Main thread.
  static void SetDecoder(std::shared_ptr<IVideoDecoder> decoder);

  VideoSource source = VideoSource::VideoClip;
  std::string url;
  std::shared_ptr<VideoClip> clip;
  bool playOnAwake = true;
  bool isLooping = false;
  bool waitForFirstFrame = true;
  bool sendFrameReadyEvents = false;
  float playbackSpeed = 1.f;
  VideoRenderMode renderMode = VideoRenderMode::CameraFarPlane;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
  std::shared_ptr<Engine::RenderTexture> targetTexture;
  Engine::Ref<Engine::Renderer> targetMaterialRenderer;
  std::string targetMaterialProperty = "_MainTex";

  void Prepare();
  void Play();
  void Pause();
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return prepared_ && !playing_ && paused_; }
  bool canSetTime() const { return true; }

  // Seconds into the clip; setting it seeks.
  double time() const { return time_; }
  void SetTime(double seconds);
  // The frame shown now (-1 before the first); setting it seeks.
  int64_t frame() const;
  void SetFrame(int64_t frame);
  // Of the prepared clip; 0 before.
  double length() const { return prepared_ ? info_.length : 0.0; }
  uint64_t frameCount() const { return prepared_ ? static_cast<uint64_t>(info_.frameCount()) : 0; }
  double frameRate() const { return prepared_ ? info_.frameRate : 0.0; }
  uint32_t width() const { return prepared_ ? static_cast<uint32_t>(info_.width) : 0; }
  uint32_t height() const { return prepared_ ? static_cast<uint32_t>(info_.height) : 0; }
  // What the player draws into: the target texture in RenderTexture mode, else its own texture
  // (made when prepared, of the clip's size). None before.
  std::shared_ptr<Engine::Texture> texture() const;

  Notice prepareCompleted;
  Notice started;
  Notice loopPointReached;
  Notice seekCompleted;
  VideoEvent<VideoPlayer*, int64_t> frameReady;
  VideoEvent<VideoPlayer*, const std::string&> errorReceived;

  // Faults. The next prepare fails with `message`.
  void InjectPrepareFailure(const std::string& message) { failPrepare_ = message; }
  // While stalled, time does not advance though the player stays playing.
  void SetStalled(bool stalled) { stalled_ = stalled; }
  bool stalled() const { return stalled_; }
  // An error notice on the next frame.
  void InjectError(const std::string& message) { pendingError_ = message; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void FinishPrepare();
  void Deliver();
  void Start_();

  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool playWhenPrepared_ = false;
  std::optional<double> seekTo_;
  double time_ = 0.0;
  int64_t delivered_ = -1;
  VideoClipInfo info_;
  // What the prepared clip was opened from: a Prepare with another source opens that one.
  VideoSource preparedSource_ = VideoSource::VideoClip;
  std::string preparedUrl_;
  std::shared_ptr<VideoClip> preparedClip_;
  std::shared_ptr<Engine::RenderTexture> own_;
  std::optional<std::string> failPrepare_;
  std::optional<std::string> pendingError_;
  bool stalled_ = false;
};

// Installs the Lua surface of the stand-in (Video.VideoPlayer); once per process.
void RegisterVideoPlayerLua();

}  // namespace Video
