#pragma once
// Shows an object during the clips named "Active" of its track, hidden otherwise, in a loop.
#include "platform/engine/GameObject.h"
#include "ui/HV_TrackBase.h"

namespace Halvorn {

class HV_ActivationTrack : public HV_TrackBase {
 public:
  Engine::Ref<Engine::GameObject> activeObject;
  int index = 0;  // the current clip

  void playAnimation() override;
  // Restarts the loop once the timer passes its length, then plays.
  void timelineDuration();
  void resetTimeLine();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Show(bool visible);
};

}  // namespace Halvorn
