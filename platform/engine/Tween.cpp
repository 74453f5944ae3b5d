/*
 * Moves transforms along eased paths. Creating a move records the start position and adds the
 * tween to one shared list; the per-frame step turns elapsed time into a share of the duration,
 * eases it and writes the resulting position. Reaching the end, being killed or losing the target
 * clears the active flag, and the entry leaves the list in the sweep that closes StepAll or when
 * KillAll empties it.
 */
#include "platform/engine/Tween.h"

#include <cmath>
#include <vector>

#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"

namespace Engine {

namespace {

// The list shares ownership, so a tween keeps running when its caller drops the pointer. It is
// never deleted and therefore stays usable during static destruction.
std::vector<std::shared_ptr<Tween>>& Running() {
  static auto* running = new std::vector<std::shared_ptr<Tween>>;
  return *running;
}

}  // namespace

// The InOut curves join two halves at t = 0.5. InOutQuad gives 2 * 0.25 * 0.25 = 0.125 at 0.25,
// and 1 - 0.5 * 0.5 / 2 = 0.875 at 0.75.
float EaseValue(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  const float pi = Mathf::PI;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.f - std::cos(t * pi / 2.f);
    case Ease::OutSine: return std::sin(t * pi / 2.f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.f) / 2.f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
    case Ease::InOutQuart: return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
    // The power alone would give 2^-10, about 0.001, at t = 0, so the end point is returned
    // exactly.
    case Ease::InExpo: return t == 0.f ? 0.f : std::pow(2.f, 10.f * t - 10.f);
    case Ease::OutExpo: return t == 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
      if (t == 0.f || t == 1.f) return t;
      return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
  }
  return t;
}

std::shared_ptr<Tween> Tween::Move(Transform* target, Vector3 end, float duration, Ease ease, bool snapping) {
  auto tween = std::make_shared<Tween>();
  tween->target_ = target;
  tween->start_ = target ? target->position() : Vector3::zero;
  tween->end_ = end;
  tween->duration_ = duration;
  tween->ease_ = ease;
  tween->snapping_ = snapping;
  // A null target yields an inactive tween that is never listed, so the caller still gets a valid
  // pointer.
  tween->active_ = target != nullptr;
  if (tween->active_) Running().push_back(tween);
  return tween;
}

void Tween::Kill(bool complete) {
  if (!active_) return;
  if (complete) Apply(1.f);
  active_ = false;
}

void Tween::Apply(float share) {
  Transform* t = target_.Get();
  if (!t) return;
  // At the end, end_ is used directly, which keeps interpolation rounding out of the final
  // position.
  Vector3 p = share >= 1.f ? end_ : Vector3::LerpUnclamped(start_, end_, EaseValue(ease_, share));
  if (snapping_) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
  t->SetPosition(p);
}

void Tween::Step(float deltaTime) {
  if (!target_) {
    active_ = false;
    return;
  }
  elapsed_ += deltaTime;
  // A duration of zero or less counts as complete, which also avoids the division.
  float share = duration_ > 0.f ? elapsed_ / duration_ : 1.f;
  Apply(share);
  if (share >= 1.f) active_ = false;
}

void Tween::StepAll(float deltaTime) {
  auto& running = Running();
  // A tween started during the step waits for the next one.
  std::vector<std::shared_ptr<Tween>> snapshot = running;
  for (auto& t : snapshot)
    if (t->active_) t->Step(deltaTime);
  std::erase_if(running, [](const std::shared_ptr<Tween>& t) { return !t->active_; });
}

void Tween::KillAll() {
  // Flags are cleared before the list because callers, or a StepAll snapshot, may still hold these
  // tweens.
  for (auto& t : Running()) t->active_ = false;
  Running().clear();
}

int Tween::ActiveCount() {
  int n = 0;
  for (auto& t : Running()) n += t->active_;
  return n;
}

}  // namespace Engine
