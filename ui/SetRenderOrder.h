#pragma once
// Gives its object's renderer, when there is one, a sorting order and layer.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class SetRenderOrder : public Engine::Component {
 public:
  int32_t sort = 0;
  std::string layer_name = "CityBuilding";

 protected:
  void Start() override;
};
