#pragma once
// Queries of the clip an animator's layer is playing: the first entry of its current clip
// information.
#include <string>

#include "platform/engine/Animator.h"

namespace Halvorn::City {

class ExtractAnimationClipInfo {
 public:
  // std::out_of_range when the layer plays no clip.
  static std::string GetFirstAnimatorClipName(const Engine::Animator& animator, int layerIndex);
  // The clip's length in seconds; std::out_of_range when the layer plays no clip.
  static float GetFirstAnimatorClipTime(const Engine::Animator& animator, int layerIndex);
  static bool IsThisArrayExist(const Engine::Animator& animator, int layerIndex);
};

}  // namespace Halvorn::City
