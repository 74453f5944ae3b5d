#pragma once
// The engine's frame clock, as scripts see it. The frame driver (FrameDriver) writes these at the
// start of each frame; everything else only reads them. Main thread only.
#include <cstdint>

namespace Engine {

struct Time {
  static inline float deltaTime = 0.f;          // scaled seconds of this frame
  static inline float unscaledDeltaTime = 0.f;  // real seconds of this frame
  static inline float smoothDeltaTime = 0.f;    // deltaTime averaged over the last 8 frames
  static inline float timeScale = 1.f;          // 0 freezes scaled time
  static inline float time = 0.f;               // scaled seconds since start
  static inline float unscaledTime = 0.f;       // real seconds since start
  static inline float fixedDeltaTime = 0.02f;   // fixed step
  static inline float maximumDeltaTime = 1.f / 3.f;  // a long frame is clamped to this
  static inline double realtimeSinceStartup = 0.0;   // from the driver's clock, any moment
  static inline int64_t frameCount = 0;              // frames started so far
  static inline double timeAsDouble = 0.0;           // `time` without float rounding
  static inline double unscaledTimeAsDouble = 0.0;   // `unscaledTime` without float rounding

  // Back to the state of a fresh process (tests).
  static void Reset() {
    deltaTime = unscaledDeltaTime = smoothDeltaTime = 0.f;
    timeScale = 1.f;
    time = unscaledTime = 0.f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.f / 3.f;
    realtimeSinceStartup = 0.0;
    frameCount = 0;
    timeAsDouble = unscaledTimeAsDouble = 0.0;
  }
};

}  // namespace Engine
