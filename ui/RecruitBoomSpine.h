#pragma once
// Restarts its skeletal animation at "idle" (once, not looping) whenever it is enabled.
#include "platform/engine/Component.h"

class RecruitBoomSpine : public Engine::Component {
 protected:
  void OnEnable() override;
};
