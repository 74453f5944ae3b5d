/*
 * Collects a timeline track's clips when the component is enabled and advances the timers that
 * subclasses read. Clips and totalTime are worked out in OnEnable, so asset, trackIndex and
 * timeTrack have to be set before it; later changes wait for the next enable.
 */
#include "ui/HV_TrackBase.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "platform/engine/Time.h"

namespace Halvorn {

const Engine::Timeline::TrackAsset* HV_TrackBase::PlayedTrack() const {
  return asset ? asset->GetOutputTrack(trackIndex) : nullptr;
}

bool HV_TrackBase::PlayedTrackHasClips() const {
  const auto* track = PlayedTrack();
  return track && track->hasClips();
}

void HV_TrackBase::OnEnable() {
  addClips();
  clipSort();
  const auto* loop = asset ? asset->GetOutputTrack(timeTrack) : nullptr;
  // Without a loop track the length is 0, and the subclasses' restart test is met as soon as time
  // advances.
  totalTime = loop ? static_cast<float>(loop->end()) : 0.f;
}

// addClips appends, so a list left full would hold every clip twice after the next enable.
void HV_TrackBase::OnDisable() { clips.clear(); }

void HV_TrackBase::checkClips() {
  if (const auto* track = PlayedTrack())
    for (const auto& c : track->GetClips())
      Engine::EngineLog::Log(c.displayName + " " + std::to_string(c.start) + " " + std::to_string(c.end));
}

void HV_TrackBase::addClips() {
  if (const auto* track = PlayedTrack()) clips.insert(clips.end(), track->GetClips().begin(), track->GetClips().end());
}

void HV_TrackBase::clipSort() {
  std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
}

void HV_TrackBase::timingFunc() {
  // A frame of 0.02 seconds at speed 1.5 adds 0.03; speed 0 holds the timers.
  for (float& t : timers) t += Engine::Time::deltaTime * speed;
}

void HV_TrackBase::timingReset() { std::fill(timers.begin(), timers.end(), 0.f); }

void HV_TrackBase::SetFields(const nlohmann::json& fields) {
  if (auto it = fields.find("timeTrack"); it != fields.end() && it->is_number_integer()) timeTrack = it->get<int>();
  if (auto it = fields.find("trackIndex"); it != fields.end() && it->is_number_integer()) trackIndex = it->get<int>();
  // Whole and fractional numbers both fit here, while the track numbers above ignore a value such
  // as 2.0.
  if (auto it = fields.find("speed"); it != fields.end() && it->is_number()) speed = it->get<float>();
}

}  // namespace Halvorn
