#pragma once
// A quad showing a pooled player driven through its VideoPlayerSupport: it plays `url` when
// created, resumes (from the first frame with replayOnEnable) when enabled, pauses when disabled,
// and gives the player back when destroyed. Each ready frame puts the player's texture on the
// renderer's material. Main thread.
#include <string>

#include "media/video/VideoPlayerShowBase.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerSupport;

class VideoPlayerShowUrl1 : public VideoPlayerShowBase {
 public:
  bool hasQuality = false;
  std::string url;
  bool replayOnEnable = true;
  bool isLoop = true;
  Engine::Ref<Video::VideoPlayer> _videoPlayer;

  VideoPlayerSupport* Support() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int onFrame_ = 0;
};

// Installs the Lua surface of the display components; once per process.
void RegisterVideoPlayerShowUrl1Lua();
