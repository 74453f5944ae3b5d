#pragma once
// A skeletal animation (the hero of the loading screen): which animation each track plays and
// whether it loops. It holds that state only; it draws nothing. Main thread only.
#include <map>
#include <string>

#include "platform/engine/Component.h"

namespace Engine {

struct TrackEntry {
  std::string animation;
  bool loop = false;
};

class SkeletonAnimationState {
 public:
  // Every track stops.
  void ClearTracks() {
    tracks_.clear();
    ++clears_;
  }
  int clearCount() const { return clears_; }
  TrackEntry& SetAnimation(int track, const std::string& animation, bool loop) {
    return tracks_[track] = TrackEntry{animation, loop};
  }
  // The track's entry, or null when it plays nothing.
  const TrackEntry* GetCurrent(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int, TrackEntry> tracks_;
  int clears_ = 0;
};

class SkeletonAnimation : public Component {
 public:
  static constexpr const char* TypeName = "SkeletonAnimation";
  SkeletonAnimationState AnimationState;
};

}  // namespace Engine
