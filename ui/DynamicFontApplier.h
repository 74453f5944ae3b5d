#pragma once
// Puts the app's default engine font on the engine text beside it, when made.
#include "platform/engine/Component.h"

namespace Halvorn::UI {

class DynamicFontApplier : public Engine::Component {
 public:
  void Apply();

 protected:
  void Awake() override { Apply(); }
};

}  // namespace Halvorn::UI
