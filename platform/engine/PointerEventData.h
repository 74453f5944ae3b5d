#pragma once
// What the UI event system passes with a pointer event (press, click, drag).
#include "platform/engine/Vector2.h"

namespace Engine {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  // Still counts as a click when released; a drag usually clears it.
  bool eligibleForClick = true;
  bool dragging = false;
};

}  // namespace Engine
