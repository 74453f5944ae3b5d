#pragma once
// A physics body: its presence makes an object take part in the simulation.
#include "platform/engine/Component.h"

namespace Engine {

class Rigidbody : public Component {
 public:
  float mass = 1.f;
  bool useGravity = true;
  bool isKinematic = false;
};

}  // namespace Engine
