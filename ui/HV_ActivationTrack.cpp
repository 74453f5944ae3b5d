/*
 * Drives an object's visibility from the base class's timer: Update advances it, wraps it past
 * totalTime and lets playAnimation judge the clip at index. Re-enabling goes on from the kept
 * timer and index; resetTimeLine starts over.
 */
#include "ui/HV_ActivationTrack.h"

namespace Halvorn {

void HV_ActivationTrack::Show(bool visible) {
  if (activeObject) activeObject->SetActive(visible);
}

void HV_ActivationTrack::OnEnable() {
  if (PlayedTrackHasClips()) {
    HV_TrackBase::OnEnable();
    return;
  }
  Show(false);
  SetEnabled(false);
}

void HV_ActivationTrack::Update() {
  timingFunc();
  timelineDuration();
}

void HV_ActivationTrack::timelineDuration() {
  if (timers[0] > totalTime) {
    timingReset();
    index = 0;
  }
  playAnimation();
}

void HV_ActivationTrack::resetTimeLine() {
  timingReset();
  index = 0;
}

void HV_ActivationTrack::playAnimation() {
  const double t = timers[0];
  if (!clips.empty() && index >= 0 && index < static_cast<int>(clips.size())) {
    const auto& c = clips[index];
    if (c.start <= t && c.displayName == "Active") {
      Show(true);
      if (c.end <= t) {
        Show(false);
        // One step per Update: with "Active" clips from 1 to 2 and 2 to 3, t = 2 hides the first,
        // and the next Update shows the second.
        if (index < static_cast<int>(clips.size()) - 1) ++index;
      }
      return;
    }
  }
  // Not started, or not an activation clip: this one (and all after it) stays hidden.
  Show(false);
}

}  // namespace Halvorn
