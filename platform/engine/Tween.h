#pragma once
// The least tween runner: eased moves of a transform's position, stepped by the frame driver
// right after the Update pass with the frame's scaled delta. A tween ends when it reaches its end
// (landing exactly there), when it is killed, or when its transform is destroyed. Main thread only.
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class Transform;

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
};

// The eased share of the way at time share t in [0, 1]; 0 at 0 and 1 at 1 for every curve.
float EaseValue(Ease ease, float t);

class Tween {
 public:
  // Moves `target` from where it is now to `end` over `duration` scaled seconds. With `snapping`
  // every position is rounded to whole units. A duration of 0 or less lands on the next step.
  static std::shared_ptr<Tween> Move(Transform* target, Vector3 end, float duration, Ease ease = Ease::OutQuad,
                                     bool snapping = false);

  // Stops the tween; with `complete` the target jumps to the end first.
  void Kill(bool complete = false);
  bool IsActive() const { return active_; }
  Vector3 startValue() const { return start_; }
  Vector3 endValue() const { return end_; }
  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }

  // The frame driver.
  static void StepAll(float deltaTime);
  static void KillAll();
  static int ActiveCount();

 private:
  void Step(float deltaTime);
  void Apply(float share);

  Ref<Transform> target_;
  Vector3 start_, end_;
  float duration_ = 0.f, elapsed_ = 0.f;
  Ease ease_ = Ease::OutQuad;
  bool snapping_ = false;
  bool active_ = true;
};

}  // namespace Engine
