/*
 * Reads a timeline's tracks and clips from JSON and answers how long they last. FromJson checks
 * each clip while building it, so clips it has loaded have finite, non-negative times and do not
 * end before they start. Durations are worked out from the clips on each request, not stored.
 */
#include "platform/engine/Timeline.h"

#include <algorithm>
#include <cmath>

namespace Engine::Timeline {

double TrackAsset::end() const {
  double e = 0.0;
  // Clips need not be sorted by end: 0 to 4 followed by 1 to 3 gives 4.
  for (const auto& c : clips) e = std::max(e, c.end);
  return e;
}

TrackAsset* TimelineAsset::GetOutputTrack(int index) const {
  if (index < 0 || index >= static_cast<int>(tracks.size())) return nullptr;
  return tracks[index].get();
}

double TimelineAsset::duration() const {
  double d = 0.0;
  for (const auto& t : tracks) d = std::max(d, t->end());
  return d;
}

namespace {

// Reads an optional time into out. A missing key takes the fallback and succeeds; a value that is
// not a number, not finite or negative fails.
bool Seconds(const nlohmann::json& clip, const char* key, double fallback, double& out) {
  auto it = clip.find(key);
  if (it == clip.end()) {
    out = fallback;
    return true;
  }
  if (!it->is_number()) return false;
  out = it->get<double>();
  return std::isfinite(out) && out >= 0.0;
}

}  // namespace

bool TimelineAsset::FromJson(const nlohmann::json& data, std::string& error) {
  tracks.clear();
  if (!data.is_object() || !data.contains("tracks") || !data["tracks"].is_array()) {
    error = "a timeline needs a \"tracks\" list";
    return false;
  }
  for (const auto& t : data["tracks"]) {
    if (!t.is_object()) {
      error = "a timeline track is an object";
      return false;
    }
    auto track = std::make_shared<TrackAsset>();
    track->name = t.value("name", std::string());
    if (auto it = t.find("clips"); it != t.end()) {
      if (!it->is_array()) {
        error = "track " + track->name + ": \"clips\" is a list";
        return false;
      }
      for (const auto& c : *it) {
        TimelineClip clip;
        // The order matters: the end is compared only after both times have been read. A clip with
        // start 2 and no end gets end 0 and is refused, while one with neither is an empty clip at
        // 0.
        if (!c.is_object() || !c.contains("displayName") || !c["displayName"].is_string() ||
            !Seconds(c, "start", 0.0, clip.start) || !Seconds(c, "end", 0.0, clip.end) ||
            !Seconds(c, "blendIn", 0.0, clip.blendInDuration) || clip.end < clip.start) {
          error = "track " + track->name + ": a clip needs a displayName and start <= end, in seconds";
          return false;
        }
        clip.displayName = c["displayName"].get<std::string>();
        track->clips.push_back(std::move(clip));
      }
    }
    tracks.push_back(std::move(track));
  }
  return true;
}

void TimelineAsset::Register() { DataAsset::RegisterType<TimelineAsset>(); }

}  // namespace Engine::Timeline
