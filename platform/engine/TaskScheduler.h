#pragma once
// The main-thread scheduling point of awaitable tasks. The frame driver calls RunFramePoint once a
// frame, right after components' Update: delays and frame waits that are due resume there, and
// work posted from other threads (MainThreadQueue) runs there. Main thread only, except the
// unobserved-exception sink calls, which any thread may make.
//
// When a wait starts counting: a frame's own point does not count for a wait made during that
// frame before its point ran (that frame's deltaTime was spent before the wait began). So a wait
// made in the Update of frame F first counts at the point of frame F+1, and DelayFrame(n) made
// there resumes at the point of frame F+n. A wait made after the current frame's point ran (or
// between points without Time::frameCount moving, as tests do) first counts at the next point, so
// DelayFrame(n) resumes at the n-th later point.
#include <cstdint>
#include <exception>
#include <functional>

namespace Engine {

// Which clock a delay measures.
enum class DelayType {
  DeltaTime,          // scaled game time (Time::deltaTime): frozen while timeScale is 0
  UnscaledDeltaTime,  // unscaled frame time (Time::unscaledDeltaTime)
  Realtime,           // Time::realtimeSinceStartup, read at the frame points
};

class TaskScheduler {
 public:
  using WaitId = uint64_t;  // never 0, never reused
  using ExceptionSink = std::function<void(std::exception_ptr)>;

  // Drains MainThreadQueue, then runs the waits that are due, in the order they were made.
  static void RunFramePoint();
  // Drops every pending wait and posted item without running them (tests, process end), and
  // puts back the default unobserved-exception sink. Coroutines suspended on a dropped wait (and
  // those awaiting them) are destroyed, not resumed. Not to be called from inside a task.
  static void Reset();
  // Number of RunFramePoint calls so far.
  static int64_t FramePointCount();

  // The one channel for exceptions nobody observes: faults of fire-and-forget tasks, of
  // continuation callbacks and of posted items. The default sink logs through
  // EngineLog::LogError and ignores OperationCanceledException (a requested outcome, not a
  // fault). Returns the previous sink; an empty sink puts back the default one.
  static ExceptionSink SetUnobservedExceptionSink(ExceptionSink sink);
  static void PublishUnobservedException(std::exception_ptr error);

  // Low-level waits, the base of Delay, DelayFrame, CancelAfter and time-out controllers.
  // onDue runs once at the frame point where the wait is due; onDrop runs instead when Reset
  // drops the wait. A timer of 0 ms (or less) is due at the first point that counts.
  static WaitId AddTimer(DelayType type, int milliseconds, std::function<void()> onDue,
                         std::function<void()> onDrop = {});
  // Due at the frames-th point that counts (frames <= 0: the first).
  static WaitId AddFrameWait(int frames, std::function<void()> onDue, std::function<void()> onDrop = {});
  // Removes a pending wait without running anything; false when it already ran or was removed.
  static bool CancelWait(WaitId id);
  static size_t PendingWaitCount();
};

}  // namespace Engine
