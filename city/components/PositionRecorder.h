#pragma once
// Records how far its object moved between two calls of Record.
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class PositionRecorder : public Engine::Component {
 public:
  Engine::Vector3 startPos;
  Engine::Vector3 delta;

  void Record() {
    const Engine::Vector3 now = transform()->position();
    delta = now - startPos;
    startPos = now;
  }
};

}  // namespace Halvorn::City
