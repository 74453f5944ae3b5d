#pragma once
// Rolls its sprite's material offset ("_Offset") for delayTime seconds, then holds it.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

class TerrainRollUVOffset : public Engine::Component {
 public:
  float delayTime = 0.f;
  float rollSpeed = 0.f;
  float timeNow = 0.f;
  std::shared_ptr<Engine::Material> TerrainRollMaterial;

 protected:
  void Start() override;
  void Update() override;
};
