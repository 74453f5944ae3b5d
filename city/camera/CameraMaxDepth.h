#pragma once
// The distance from the city camera to the floor along the ray through the screen centre,
// computed once at creation; the last one created is Instance. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class CameraMaxDepth : public Engine::Component {
 public:
  static inline Engine::Ref<CameraMaxDepth> Instance;

  Engine::Vector3 FloorPoint;
  Engine::Vector3 FloorNormal{0.f, 1.f, 0.f};
  Engine::Plane Floor;
  float MaxDistance = 0.f;

  // Scene values: "FloorPoint", "FloorNormal".
  void SetFields(const nlohmann::json& fields);

 protected:
  void Awake() override;
};

}  // namespace Halvorn::City
