#pragma once
// On-screen count of live particles: while enabled it holds every particle system of the scene
// found when it was enabled (inactive ones too) and each frame adds up the particles of those
// whose top-level object is switched on; destroyed systems are skipped. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ParticleSystem.h"

class GetParticleCount : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
  int32_t totalCount = 0;
  // The overlay enabled last.
  static inline Engine::Ref<GetParticleCount> instance;

  // Collects every particle system of the scene, inactive ones included.
  void GetAllParticleInGame();

 protected:
  void OnEnable() override;
  void Update() override;
  void OnGUI() override;
  void OnDisable() override;
};
