/*
 * Steps an animator through the sorted clips: index marks the current clip, and the timer reaching
 * the next one's start moves it on. OnEnable has the base collect the clips first, since
 * resetTimeLine plays clips[0] and hides the animator when there are none.
 */
#include "ui/HV_AnimationTrack.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace Halvorn {

void HV_AnimationTrack::HideAndStop() {
  if (animator && animator->gameObject()) animator->gameObject()->SetActive(false);
  SetEnabled(false);
}

void HV_AnimationTrack::OnEnable() {
  if (!PlayedTrackHasClips()) {
    HideAndStop();
    return;
  }
  HV_TrackBase::OnEnable();
  index = 0;
  if (animator) animator->SetLayerWeight(layerIndex, 1.f);
  resetTimeLine();
  playAnimation();
}

void HV_AnimationTrack::Update() {
  timingFunc();
  timelineAnim();
}

void HV_AnimationTrack::timelineAnim() {
  if (timers[0] >= totalTime) resetTimeLine();
  playAnimation();
}

void HV_AnimationTrack::resetTimeLine() {
  timingReset();
  index = 0;
  if (clips.empty()) {
    HideAndStop();
    Log::Error("动画轨道为空！");
    return;
  }
  if (animator) {
    animator->Play(clips[0].displayName);
    animator->Play(0, layerIndex);
  }
}

void HV_AnimationTrack::playAnimation() {
  if (speed <= 0.f || clips.empty() || !animator) return;
  const int last = static_cast<int>(clips.size()) - 1;
  if (index < 0 || index > last) return;
  // Except for the last clip, the next one's start ends the current clip, whatever its own end
  // says.
  const float boundary = static_cast<float>(index < last ? clips[index + 1].start : clips[index].end);
  if (timers[0] < boundary) return;
  if (index < last) {
    ++index;
    // Of two clips starting together the later-ending one wins: with starts 0, 2, 2, 5 and the
    // timer at 2, index goes from 0 to 2.
    if (index < last && clips[index + 1].start == clips[index].start) ++index;
  }
  const auto& c = clips[index];
  // The timer runs speed times as fast, so the blend shrinks with it: 0.5 at speed 2 takes 0.25
  // seconds. The speed check above keeps the divisor positive.
  animator->CrossFadeInFixedTime(c.displayName, static_cast<float>(c.blendInDuration) / speed, layerIndex);
}

void HV_AnimationTrack::SetFields(const nlohmann::json& fields) {
  HV_TrackBase::SetFields(fields);
  if (auto it = fields.find("layerIndex"); it != fields.end() && it->is_number_integer()) layerIndex = it->get<int>();
}

}  // namespace Halvorn
