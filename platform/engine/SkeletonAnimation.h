#pragma once
// A skeletal animation player: tracks, each playing one named animation. The headless engine only
// keeps what each track was told to play.
#include <map>
#include <string>

#include "platform/engine/Component.h"

namespace Engine {

class SkeletonAnimationState {
 public:
  struct TrackEntry {
    std::string animation;
    bool loop = false;
  };
  void ClearTracks() { tracks_.clear(); ++clears_; }
  TrackEntry& SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
    return tracks_[trackIndex] = TrackEntry{animationName, loop};
  }
  // None when the track plays nothing.
  const TrackEntry* GetCurrent(int trackIndex) const {
    auto it = tracks_.find(trackIndex);
    return it == tracks_.end() ? nullptr : &it->second;
  }
  int clearCount() const { return clears_; }

 private:
  std::map<int, TrackEntry> tracks_;
  int clears_ = 0;
};

class SkeletonAnimation : public Component {
 public:
  SkeletonAnimationState AnimationState;
};

}  // namespace Engine
