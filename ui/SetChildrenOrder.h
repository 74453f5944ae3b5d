#pragma once
// Puts every renderer of its object and its active descendants on one sorting layer.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class SetChildrenOrder : public Engine::Component {
 public:
  std::string layer_name = "Default";
  int32_t layer_order = 0;  // kept for the scenes; not applied

 protected:
  void Start() override;
};
