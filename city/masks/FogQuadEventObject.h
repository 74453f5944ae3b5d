#pragma once
// May sit on the fog quad template so animation events have a target; it does nothing.
#include "platform/engine/Component.h"

namespace Halvorn::City {

class FogQuadEventObject : public Engine::Component {
 public:
  void OnFadeEventEnd() {}

 protected:
  void Start() override {}
};

}  // namespace Halvorn::City
