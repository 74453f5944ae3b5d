#pragma once
// A quad showing the clip of the player on its own object: playing is left to the player's own
// settings; from the first prepared frame on, every frame puts the player's texture on the
// renderer's material. Main thread.
#include "media/video/VideoPlayerShowBase.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerShowClip : public VideoPlayerShowBase {
 public:
  Video::VideoPlayer* Player() const { return _videoPlayer.Get(); }
  // Development aid: frame 0, paused, written to Assets/Editor/Video/FirstFrameTexture.jpg.
  void SaveFirstFrameTexture();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  // The type's name in its messages.
  virtual std::string Who() const { return "VideoPlayerShowClip"; }

  Engine::Ref<Video::VideoPlayer> _videoPlayer;
  bool prepared_ = false;
};
