#pragma once
#include "platform/engine/Application.h"

namespace Halvorn::UI {

class FUIUtils {
 public:
  static inline int FrameRate = 30;  // the full frame rate the throttle restores
  static void SetFrameRate(int rate) {
    FrameRate = rate;
    Engine::Application::targetFrameRate = rate;
  }
};

}  // namespace Halvorn::UI
