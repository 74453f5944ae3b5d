/*
 * Runs one frame as a fixed sequence over process-wide systems: it sets the time values first,
 * then calls starts, fixed steps, updates, tweens, tasks, routines and late steps, and carries out
 * pending destroys at the end. The driver itself holds only its clock, the last frame's start and
 * the scaled time not yet used by fixed steps. Component calls work on a snapshot of the live
 * list, so callbacks may add or destroy components during a pass.
 */
#include "platform/engine/FrameDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Physics2D.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Tween.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/TimedCalls.h"

namespace Engine {

namespace {

// Runs `step` on every live component that has started and takes part in the per-frame step
// `frameStep`, in execution order.
template <class F>
void Pass(uint8_t frameStep, const char* name, F step) {
  for (Component* c : Lifecycle::LiveSnapshot(frameStep)) {
    // Checked again just before each call, because an earlier component in the same pass may have
    // destroyed or disabled this one.
    if (!Lifecycle::IsLive(*c) || !Lifecycle::HasStarted(*c) || !Lifecycle::TakesStep(*c, frameStep)) continue;
    Lifecycle::Call(*c, name, [&] { step(c); });
  }
}

// Runs `notify` on every live component, in execution order.
template <class F>
void Notify(const char* name, F notify) {
  for (Component* c : Lifecycle::LiveSnapshot())
    if (Lifecycle::IsLive(*c)) Lifecycle::Call(*c, name, [&] { notify(c); });
}

// The last frames' scaled deltas, for Time::smoothDeltaTime.
struct DeltaWindow {
  static constexpr int kFrames = 8;
  float deltas[kFrames] = {};
  int count = 0, next = 0;
};

DeltaWindow& SmoothWindow() {
  static DeltaWindow window;
  return window;
}

void SmoothDeltaTime(float delta) {
  DeltaWindow& w = SmoothWindow();
  w.deltas[w.next] = delta;
  w.next = (w.next + 1) % DeltaWindow::kFrames;
  // Until the window is full only the filled slots count: after deltas 0.1, 0.2 and 0.3 the mean
  // is 0.2. From the ninth frame on, each delta overwrites the oldest.
  w.count = std::min(w.count + 1, DeltaWindow::kFrames);
  double sum = 0.0;
  for (int i = 0; i < w.count; ++i) sum += w.deltas[i];
  Time::smoothDeltaTime = static_cast<float>(sum / w.count);
}

}  // namespace

// Relies on ownClock_ being declared before clock_: members are initialised in declaration order.
FrameDriver::FrameDriver() : ownClock_(std::make_unique<VirtualClock>()), clock_(ownClock_.get()) {}

FrameDriver::FrameDriver(Clock& clock) : clock_(&clock) {}

void FrameDriver::Step() {
  // The first frame has no earlier start to pace from, so it does not wait.
  if (started_ && Application::targetFrameRate > 0) clock_->WaitUntil(lastFrameStart_ + 1.0 / Application::targetFrameRate);
  double now = clock_->Now();
  double unscaled = std::max(0.0, now - lastFrameStart_);
  lastFrameStart_ = now;
  started_ = true;

  Lifecycle::Scope scope;  // destroyed objects stay in memory until the frame ends
  // The cap comes before the scale: 0.5 s with a maximum of 0.1 and a scale of 2 gives 0.2. A
  // negative scale counts as 0, so scaled time never runs backwards.
  double scaled = std::min(unscaled, static_cast<double>(Time::maximumDeltaTime)) * std::max(0.f, Time::timeScale);
  Time::unscaledDeltaTime = static_cast<float>(unscaled);
  Time::deltaTime = static_cast<float>(scaled);
  SmoothDeltaTime(Time::deltaTime);
  Time::timeAsDouble += scaled;
  Time::unscaledTimeAsDouble += unscaled;
  Time::time = static_cast<float>(Time::timeAsDouble);
  Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
  Time::realtimeSinceStartup = now;
  ++Time::frameCount;
  Input::BeginFrame();

  Lifecycle::RunStarts();
  double fixed = Time::fixedDeltaTime;
  if (fixed > 0.0) {
    fixedAccumulator_ += scaled;
    // At least one step is allowed, and a fraction rounds up: 0.25 / 0.1 = 2.5 allows 3. The 1e-9
    // keeps a tiny rounding error above a whole number from adding a step.
    int maxSteps = std::max(1, static_cast<int>(std::ceil(Time::maximumDeltaTime / fixed - 1e-9)));
    int steps = 0;
    Time::deltaTime = static_cast<float>(fixed);
    // The tolerance lets a sum that rounding left just short of a step still count. The remainder
    // can then fall slightly below 0, which the max after the loop corrects.
    while (fixedAccumulator_ + 1e-9 >= fixed && steps < maxSteps) {
      fixedAccumulator_ -= fixed;
      ++steps;
      Pass(Component::kFixedUpdateStep, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
      Physics2D::FixedStep();
    }
    // Whole steps are dropped but the fraction stays: 0.6 left over with a step of 0.25 keeps 0.1.
    if (fixedAccumulator_ >= fixed) fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);  // too far behind: drop
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_);
    // Restored before Update and the tweens, which must see the frame's delta and not the fixed
    // one.
    Time::deltaTime = static_cast<float>(scaled);
  }
  Lifecycle::RunStarts();
  Pass(Component::kUpdateStep, "Update", [](Component* c) { c->Update(); });
  Tween::StepAll(Time::deltaTime);
  TaskScheduler::RunFramePoint();
  RoutineRunner::RunStep(false);
  TimedCalls::RunStep();
  Pass(Component::kLateUpdateStep, "LateUpdate", [](Component* c) { c->LateUpdate(); });
  RoutineRunner::RunStep(true);
  Pass(Component::kOnGUIStep, "OnGUI", [](Component* c) { c->OnGUI(); });
  Lifecycle::RunPendingDestroys();
}

void FrameDriver::Step(double seconds) {
  auto* virtualClock = dynamic_cast<VirtualClock*>(clock_);
  if (!virtualClock) throw std::logic_error("FrameDriver::Step(seconds) needs a VirtualClock");
  virtualClock->Advance(seconds);
  Step();
}

void FrameDriver::Run(int frames, double seconds) {
  for (int i = 0; i < frames; ++i) Step(seconds);
}

void FrameDriver::RunUntilQuit() {
  while (!Application::quitRequested) Step();
}

void FrameDriver::SetFocus(bool hasFocus) {
  Application::isFocused = hasFocus;
  // Keeps components destroyed by a callback in memory while the snapshot still points at them.
  Lifecycle::Scope scope;
  Notify("OnApplicationFocus", [&](Component* c) { c->OnApplicationFocus(hasFocus); });
}

void FrameDriver::SetPause(bool paused) {
  Application::isPaused = paused;
  Lifecycle::Scope scope;
  Notify("OnApplicationPause", [&](Component* c) { c->OnApplicationPause(paused); });
}

void FrameDriver::Reset() {
  // Goes first: OnDisable and OnDestroy run in here, and any routines, timed calls or tweens they
  // start are dropped by the lines after it.
  Lifecycle::Clear();
  Physics2D::Reset();
  RoutineRunner::Clear();
  TimedCalls::Clear();
  Tween::KillAll();
  SmoothWindow() = {};
  TaskScheduler::Reset();
  Input::Reset();
  Time::Reset();
  Application::isFocused = true;
  Application::isPaused = false;
  Application::quitRequested = false;
}

}  // namespace Engine
