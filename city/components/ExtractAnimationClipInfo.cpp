/*
 * Answers questions about an animator layer from the first entry of its current clip information,
 * fetched anew on each call, so nothing is kept between calls.
 */
#include "city/components/ExtractAnimationClipInfo.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Halvorn::City {

namespace {

// Shared ownership keeps the clip alive for the caller after the local list is gone.
std::shared_ptr<Engine::AnimationClip> FirstClip(const Engine::Animator& animator, int layerIndex) {
  auto infos = animator.GetCurrentAnimatorClipInfo(layerIndex);
  if (infos.empty() || !infos[0].clip)
    throw std::out_of_range("the animator plays no clip on layer " + std::to_string(layerIndex));
  return infos[0].clip;
}

}  // namespace

std::string ExtractAnimationClipInfo::GetFirstAnimatorClipName(const Engine::Animator& animator, int layerIndex) {
  return FirstClip(animator, layerIndex)->name;
}

float ExtractAnimationClipInfo::GetFirstAnimatorClipTime(const Engine::Animator& animator, int layerIndex) {
  return FirstClip(animator, layerIndex)->length;
}

// Looks for entries only: a first entry without a clip gives true here, while the two getters
// throw.
bool ExtractAnimationClipInfo::IsThisArrayExist(const Engine::Animator& animator, int layerIndex) {
  return !animator.GetCurrentAnimatorClipInfo(layerIndex).empty();
}

}  // namespace Halvorn::City
