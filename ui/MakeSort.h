#pragma once
// Gives its object's mesh renderer (which it expects) a sorting order and layer.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class MakeSort : public Engine::Component {
 public:
  int32_t sort = 0;
  std::string name = "Default";

 protected:
  void Start() override;
};
