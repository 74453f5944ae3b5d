#pragma once
// A city object's logic placement, and the nearest position manager above it (found each time
// the component is enabled).
#include <cstdint>
#include <string>

#include "city/components/CityPositionManager.h"
#include "platform/engine/GameObject.h"

namespace Halvorn::City {

class CityPositionHelper : public Engine::Component {
 public:
  Engine::Ref<CityPositionManager> manager;
  Engine::Vector3 logicPosition;
  std::string layer;
  int32_t width = 0, height = 0;

 protected:
  void OnEnable() override { manager = gameObject()->GetComponentInParent<CityPositionManager>(); }
};

}  // namespace Halvorn::City
