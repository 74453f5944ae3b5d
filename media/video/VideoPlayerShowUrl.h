#pragma once
// VideoPlayerShowClip for a URL source: loads `url` (without quality) when created, and restarts
// the player when its frame number stands still for more than a second of real time while it
// plays. Main thread.
#include <cstdint>
#include <string>

#include "media/video/VideoPlayerShowClip.h"

class VideoPlayerShowUrl : public VideoPlayerShowClip {
 public:
  std::string url;
  int64_t currentFrame = -1;
  double delayTime = 0;                      // engine time (scaled) when the frame last moved
  static constexpr double kStallSeconds = 1.0;  // scaled seconds

  // Development aid: the video under the project's data folder "Video1/".
  void LoadVideo_Editor();

 protected:
  void Awake() override;
  void Update() override;
  std::string Who() const override { return "VideoPlayerShowUrl"; }
};
