#pragma once
// A timeline asset as far as its data goes: output tracks with their clips (start, end, display
// name, blend-in). Nothing plays it here; components read its clips and play them themselves.
// Bundles store it as a data asset of type "TimelineAsset":
//   {"tracks": [{"name": text, "clips": [{"displayName": text, "start": s, "end": s,
//                                         "blendIn": s}]}]}
// A clip's end must not lie before its start; blendIn defaults to 0.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/DataAsset.h"

namespace Engine::Timeline {

struct TimelineClip {
  std::string displayName;
  double start = 0.0;
  double end = 0.0;
  double blendInDuration = 0.0;  // 0: none
  double duration() const { return end - start; }
};

class TrackAsset {
 public:
  std::string name;
  std::vector<TimelineClip> clips;
  const std::vector<TimelineClip>& GetClips() const { return clips; }
  bool hasClips() const { return !clips.empty(); }
  // Where its last clip ends; 0 without clips.
  double end() const;
};

class TimelineAsset : public DataAsset {
  HALVORN_ASSET_TYPE(TimelineAsset, DataAsset)

 public:
  std::vector<std::shared_ptr<TrackAsset>> tracks;
  // The tracks that drive something, in their order; null for an index out of range.
  const std::vector<std::shared_ptr<TrackAsset>>& GetOutputTracks() const { return tracks; }
  TrackAsset* GetOutputTrack(int index) const;
  double duration() const;

  bool FromJson(const nlohmann::json& data, std::string& error) override;
  // Call once at start-up so bundles load timeline entries as this class.
  static void Register();
};

}  // namespace Engine::Timeline
