#pragma once
// A marker the scenes carry; it does nothing.
#include "platform/engine/Component.h"

class WwiseProcessor : public Engine::Component {
 protected:
  void Start() override {}
};
