#pragma once
// State-machine animation. The headless engine plays nothing: it keeps the triggers fired, in
// order, and the clips each layer is currently playing, which a scene or test sets. Main thread
// only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/Component.h"

namespace Engine {

struct AnimatorClipInfo {
  std::shared_ptr<AnimationClip> clip;
  float weight = 1.f;
};

class Animator : public Component {
 public:
  void SetTrigger(const std::string& name) { firedTriggers.push_back(name); }
  // The clips playing on a layer; empty for a layer with none.
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layerIndex) const {
    auto it = currentClips.find(layerIndex);
    return it == currentClips.end() ? std::vector<AnimatorClipInfo>{} : it->second;
  }

  std::vector<std::string> firedTriggers;
  std::map<int, std::vector<AnimatorClipInfo>> currentClips;
};

}  // namespace Engine
