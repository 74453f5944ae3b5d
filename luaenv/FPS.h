#pragma once
// On-screen frame-rate overlay: the mean frame rate of each 1 s window (scaled by the time
// scale) and the rate of the window's longest frame, drawn as two red labels. Frame times are
// real (unscaled) seconds; a frame of no time counts for nothing. Main thread only.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class FPS : public Engine::Component {
 public:
  float _updateInterval = 1.f;
  float _accum = 0.f;
  int32_t _frames = 0;
  float _timeLeft = 0.f;
  std::string fpsFormat;  // "50.00FPS"
  float minDeltaTime = 1e-7f;  // the longest frame time of the window
  std::string minfps;     // "50.00Min FPS"

 protected:
  void Start() override;
  void Update() override;
  void OnGUI() override;
};
