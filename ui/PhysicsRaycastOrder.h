#pragma once
// Lets a 3D object choose the sorting layer and order its raycast hits are ranked with.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

namespace Halvorn::EventSystems {

class PhysicsRaycastOrder : public Engine::Component {
 public:
  int32_t sortingLayer = 0;  // a sorting layer id
  int32_t sortingOrder = 0;

  // Template fields: "sortingLayer", "sortingOrder".
  void SetFields(const nlohmann::json& fields) {
    if (auto it = fields.find("sortingLayer"); it != fields.end() && it->is_number_integer()) sortingLayer = it->get<int32_t>();
    if (auto it = fields.find("sortingOrder"); it != fields.end() && it->is_number_integer()) sortingOrder = it->get<int32_t>();
  }
};

}  // namespace Halvorn::EventSystems
