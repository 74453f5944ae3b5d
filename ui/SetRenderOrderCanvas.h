#pragma once
// Gives its object's canvas, when there is one, a sorting layer and order.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class SetRenderOrderCanvas : public Engine::Component {
 public:
  std::string layer_name = "CityBuilding";
  int32_t layer = 0;

 protected:
  void Start() override;
};
