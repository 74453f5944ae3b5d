#pragma once
// One finger on the screen as Input reports it for the current frame.
#include "platform/engine/Vector2.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;    // where the finger went down
  Vector2 deltaPosition;  // since the previous frame
  float deltaTime = 0.f;  // unscaled seconds since the previous frame
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace Engine
