/*
 * Clears the tracks before starting "idle" on track 0; without a skeleton nothing happens.
 */
#include "ui/RecruitBoomSpine.h"

#include "platform/engine/SkeletonAnimation.h"

void RecruitBoomSpine::OnEnable() {
  auto* skeleton = GetComponent<Engine::SkeletonAnimation>();
  if (!skeleton) return;
  skeleton->AnimationState.ClearTracks();
  skeleton->AnimationState.SetAnimation(0, "idle", false);
}
