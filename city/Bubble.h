#pragma once
// A bubble over a city object: dragging it never ends in a click on it.
#include "platform/engine/Component.h"
#include "platform/engine/PointerEventData.h"

namespace Halvorn::City {

class Bubble : public Engine::Component {
 public:
  void OnBeginDrag(Engine::PointerEventData& eventData) { eventData.eligibleForClick = false; }
  void OnDrag(Engine::PointerEventData& /*eventData*/) {}
};

}  // namespace Halvorn::City
