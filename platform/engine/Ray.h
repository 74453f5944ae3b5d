#pragma once
// A half-line: where it starts and which way it goes.
#include "platform/engine/Vector3.h"

namespace Engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
