#pragma once
// The engine's frame loop. Each Step() is one frame:
//   1. time: Engine::Time from the clock (deltaTime = min(unscaled, maximumDeltaTime) * timeScale;
//      smoothDeltaTime its mean over the last 8 frames),
//      input edges rolled (Input)
//   2. Start of components that have not started
//   3. FixedUpdate steps: one per fixedDeltaTime of accumulated scaled time, at most
//      maximumDeltaTime / fixedDeltaTime steps (the rest is dropped), each followed by the 2D
//      physics step (Physics2D); Time::deltaTime reads fixedDeltaTime meanwhile
//   4. Start of components made during the fixed steps, then Update, then tweens (Tween)
//   5. TaskScheduler::RunFramePoint()
//   6. routines, then timed calls (Invoke)
//   7. LateUpdate
//   8. end-of-frame waits
//   9. OnGUI
//  10. pending Destroy()s
// Components run in execution order, then creation order, each per-frame step only on the
// components that take part in it (Component::FrameStep). Components added during a step do not
// run in that step; destroyed or disabled ones are skipped from the moment it happens.
//
// The engine state (scene, routines, timed calls) is process-wide; one driver steps it at a time.
// Main thread only.
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/VirtualClock.h"

namespace Engine {

class FrameDriver {
 public:
  // Frames timed by a virtual clock of its own (tests): Step(dt) advances it.
  FrameDriver();
  // Frames timed by `clock`, which must outlive the driver. With a clock that paces, each Step
  // first waits until 1 / Application::targetFrameRate after the previous frame started.
  explicit FrameDriver(Clock& clock);
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // One frame, timed by the clock.
  void Step();
  // Advances the virtual clock by `seconds`, then one frame. Throws std::logic_error when the
  // driver's clock is not a VirtualClock.
  void Step(double seconds);
  // `frames` frames of `seconds` each.
  void Run(int frames, double seconds);
  // Frames until Application::Quit() is called.
  void RunUntilQuit();

  // The application gained or lost focus / paused or resumed: sets Application::isFocused or
  // Application::isPaused and calls OnApplicationFocus / OnApplicationPause on every enabled,
  // active component.
  void SetFocus(bool hasFocus);
  void SetPause(bool paused);

  Clock& clock() { return *clock_; }

  // Back to a fresh process: every object destroyed at once (with OnDisable / OnDestroy), routines,
  // timed calls, pending destroys and task waits dropped, Time, Input and the focus reset.
  static void Reset();

 private:
  std::unique_ptr<VirtualClock> ownClock_;
  Clock* clock_;
  double lastFrameStart_ = 0.0;
  double fixedAccumulator_ = 0.0;  // scaled seconds not yet stepped
  bool started_ = false;
};

}  // namespace Engine
