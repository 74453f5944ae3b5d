#pragma once
// Cross-fades an animator, as each clip of its track begins, to the state named after the clip,
// in a loop.
#include "platform/engine/Animator.h"
#include "ui/HV_TrackBase.h"

namespace Halvorn {

class HV_AnimationTrack : public HV_TrackBase {
 public:
  int index = 0;
  int layerIndex = 0;
  Engine::Ref<Engine::Animator> animator;

  void playAnimation() override;
  // Restarts the loop once the timer reaches its length, then plays.
  void timelineAnim();
  void resetTimeLine();

  // Template fields: the base's and "layerIndex".
  void SetFields(const nlohmann::json& fields);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void HideAndStop();
};

}  // namespace Halvorn
