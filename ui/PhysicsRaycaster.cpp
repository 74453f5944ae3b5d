/*
 * Runs the engine's raycast into a scratch list, gives hits whose object carries a
 * PhysicsRaycastOrder that component's layer and order, then appends every hit to the caller's
 * list.
 */
#include "ui/PhysicsRaycaster.h"

#include "ui/PhysicsRaycastOrder.h"

namespace Halvorn::EventSystems {

void PhysicsRaycaster::Raycast(const Engine::PointerEventData& eventData,
                               std::vector<Engine::EventSystems::RaycastResult>& resultAppendList) {
  Engine::EventSystems::PhysicsRaycaster::Raycast(eventData, tempList);
  for (auto& result : tempList) {
    if (auto* order = result.gameObject ? result.gameObject->GetComponent<PhysicsRaycastOrder>() : nullptr) {
      result.sortingLayer = order->sortingLayer;
      result.sortingOrder = order->sortingOrder;
    }
    resultAppendList.push_back(result);
  }
  // Clearing keeps the capacity for the next raycast while dropping these hits.
  tempList.clear();
}

}  // namespace Halvorn::EventSystems
