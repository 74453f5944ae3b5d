#pragma once
// State-machine animation. The headless engine plays nothing: it keeps the triggers fired, in
// order, the clips each layer is currently playing (which a scene or test sets), the layer
// weights, and per layer the state it was last told to play or cross-fade to, with every such
// call in order. Main thread only.
#include <cstdint>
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

  // A state's hash, as the engine names states by number.
  static int32_t StringToHash(const std::string& name);

  float GetLayerWeight(int layerIndex) const {
    auto it = layerWeights.find(layerIndex);
    return it == layerWeights.end() ? (layerIndex == 0 ? 1.f : 0.f) : it->second;
  }
  void SetLayerWeight(int layerIndex, float weight) { layerWeights[layerIndex] = weight; }

  // One Play or CrossFadeInFixedTime call. A hash of 0 with no name asks the layer to restart
  // its current state.
  struct StateCall {
    enum Kind { Play, CrossFade } kind = Play;
    std::string stateName;
    int32_t stateHash = 0;
    int layer = -1;  // -1: the layer that holds the state (here: 0)
    float duration = 0.f;  // fixed seconds of a cross-fade
  };
  void Play(const std::string& stateName, int layer = -1) { Record({StateCall::Play, stateName, StringToHash(stateName), layer, 0.f}); }
  void Play(int32_t stateHash, int layer) { Record({StateCall::Play, {}, stateHash, layer, 0.f}); }
  void CrossFadeInFixedTime(const std::string& stateName, float fixedDuration, int layer = -1) {
    Record({StateCall::CrossFade, stateName, StringToHash(stateName), layer, fixedDuration});
  }
  // The state last named on a layer ("" before any).
  std::string CurrentState(int layer) const {
    auto it = currentStates.find(layer);
    return it == currentStates.end() ? std::string() : it->second;
  }

  std::vector<std::string> firedTriggers;
  std::map<int, float> layerWeights;
  std::map<int, std::string> currentStates;
  std::vector<StateCall> stateCalls;

 private:
  void Record(StateCall call) {
    if (!call.stateName.empty()) currentStates[call.layer < 0 ? 0 : call.layer] = call.stateName;
    stateCalls.push_back(std::move(call));
  }

 public:
  std::map<int, std::vector<AnimatorClipInfo>> currentClips;
};

inline int32_t Animator::StringToHash(const std::string& name) {
  // FNV-1a: stable across runs, as state hashes are stored in assets.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

}  // namespace Engine
