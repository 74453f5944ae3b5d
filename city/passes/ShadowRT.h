#pragma once
// Gives the shadow camera on its object a 2048 x 2048 target of its own (no depth buffer,
// trilinear filtering) when it starts. Without a camera there it fails at start.
// Main thread only.
#include "platform/engine/Component.h"

class ShadowRT : public Engine::Component {
 public:
  static constexpr int kSize = 2048;

 protected:
  void Start() override;
};
