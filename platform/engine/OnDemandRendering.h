#pragma once
// Rendering on demand: the engine renders one frame in every renderFrameInterval frames, while
// scripts keep running every frame. The headless engine renders nothing, so the interval is only
// recorded. Main thread only.
namespace Engine {

struct OnDemandRendering {
  static inline int renderFrameInterval = 1;
};

}  // namespace Engine
