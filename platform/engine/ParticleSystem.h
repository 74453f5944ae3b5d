#pragma once
// A particle system: the start values of new particles (main module) and the particles alive now.
// The headless engine does not simulate particles: they live from Emit until Clear.
#include <algorithm>

#include "platform/engine/Component.h"

namespace Engine {

class ParticleSystem : public Component {
 public:
  struct MainModule {
    float startSize = 1.f;
    float startSpeed = 5.f;
    float startRotation = 0.f;  // radians
    int maxParticles = 1000;
  };
  MainModule main;

  int particleCount() const { return particleCount_; }
  // Adds up to `count` particles, never more than maxParticles alive.
  void Emit(int count) { particleCount_ = std::clamp(particleCount_ + std::max(count, 0), 0, std::max(main.maxParticles, 0)); }
  void Clear() { particleCount_ = 0; }

 private:
  int particleCount_ = 0;
};

}  // namespace Engine
