#pragma once
// Engine-internal: runs the stepped routines of every component (Component::StartCoroutine and
// friends use it; the frame driver calls RunStep).
#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace Engine {

class Component;

namespace detail {
// One started routine: the stack of routines it is running (nested ones on top) and its wait.
struct RoutineState {
  Ref<Component> owner;
  int64_t ownerId = 0;
  std::vector<Routine::Handle> stack;
  RoutineWait wait;
  RoutineValue current;    // the value of the last yield (Coroutine::Current)
  double due = 0.0;        // Seconds / Realtime: when the wait ends
  int64_t yieldFrame = 0;  // the frame of the last yield
  bool busy = false;       // inside resume or a wait check: frames and wait are freed after it
  bool finished = false;   // ended, failed or stopped
};
}  // namespace detail

class RoutineRunner {
 public:
  // Runs the routine up to its first yield; empty handle when the owner's object is inactive.
  static Coroutine Start(Component& owner, Routine routine);
  // Stops the routine when `owner` runs it.
  static void Stop(const Component& owner, const Coroutine& routine);
  static void StopAll(const Component& owner);
  // Resumes every routine whose wait is over: the end-of-frame ones, or all others.
  static void RunStep(bool endOfFrame);
  // Drops every routine without running it.
  static void Clear();
};

}  // namespace Engine
