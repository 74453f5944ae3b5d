#pragma once
// The engine's physics raycaster, with each hit ranked by the sorting layer and order of the hit
// object's PhysicsRaycastOrder when it has one.
#include <vector>

#include "platform/engine/EventSystem.h"

namespace Halvorn::EventSystems {

class PhysicsRaycaster : public Engine::EventSystems::PhysicsRaycaster {
 public:
  void Raycast(const Engine::PointerEventData& eventData,
               std::vector<Engine::EventSystems::RaycastResult>& resultAppendList) override;

 private:
  std::vector<Engine::EventSystems::RaycastResult> tempList;  // reused by every raycast
};

}  // namespace Halvorn::EventSystems
