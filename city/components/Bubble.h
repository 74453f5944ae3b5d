#pragma once
// A bubble over a city object: dragging it never ends in a click on it.
#include "platform/engine/Component.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/PointerEventData.h"

namespace Halvorn::City {

class Bubble : public Engine::Component,
               public Engine::EventSystems::IBeginDragHandler,
               public Engine::EventSystems::IDragHandler {
 public:
  void OnBeginDrag(Engine::PointerEventData& eventData) override { eventData.eligibleForClick = false; }
  void OnDrag(Engine::PointerEventData& /*eventData*/) override {}
};

}  // namespace Halvorn::City
