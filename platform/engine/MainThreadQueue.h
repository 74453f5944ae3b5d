#pragma once
// Work handed to the main thread from any thread. TaskScheduler::RunFramePoint drains it once a
// frame; tests may call Drain directly. The lock is held only to append or to take the batch.
#include <cstddef>
#include <functional>

namespace Engine {

class MainThreadQueue {
 public:
  // Any thread. An empty action is ignored.
  static void Post(std::function<void()> action);
  // Main thread. Runs the items posted before the call, in order; items they post run next time.
  // An item's exception goes to the unobserved-exception sink and the rest still run. Returns
  // how many ran.
  static size_t Drain();
  // Items waiting now. Any thread.
  static size_t Count();
  // Drops waiting items without running them (TaskScheduler::Reset).
  static void Clear();

  // The main thread is the one that initialised the program, unless bound again here.
  static bool IsMainThread();
  static void SetMainThread();
};

}  // namespace Engine
