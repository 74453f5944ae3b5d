#pragma once
// Clip animation: named states, one per added clip, each with its playback speed; `clip` is the
// default clip. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/Component.h"

namespace Engine {

struct AnimationState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1.f;
  float time = 0.f;
};

class Animation : public Component {
 public:
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  // Sets the default clip; it gets a state under its own name unless one exists.
  void SetClip(std::shared_ptr<AnimationClip> clip) {
    clip_ = std::move(clip);
    if (clip_ && !states_.count(clip_->name)) AddClip(clip_, clip_->name);
  }
  // Adds (or replaces) the state `newName` playing `clip`.
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& newName) {
    states_[newName] = AnimationState{newName, std::move(clip)};
  }
  void RemoveClip(const std::string& name) { states_.erase(name); }
  // The state of that name, or nullptr.
  AnimationState* operator[](const std::string& name) {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
  }
  int GetClipCount() const { return static_cast<int>(states_.size()); }

 private:
  std::shared_ptr<AnimationClip> clip_;
  std::map<std::string, AnimationState> states_;
};

}  // namespace Engine
