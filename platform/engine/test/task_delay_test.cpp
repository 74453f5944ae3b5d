/*
 * Tests the waits that are served at frame points: Delay counts milliseconds on a chosen clock,
 * DelayFrame counts points, and Yield takes the next point. Each wait is a Task, which a coroutine
 * can await or a callback can continue. Most tests create waits, advance frames through the
 * fixture and look at the task and at PendingWaitCount. The later ones cover cancellation, which
 * ends a wait without a frame, and what becomes of suspended coroutines when their wait can no
 * longer finish.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/test/task_test_support.h"

namespace Engine {
namespace {

class DelayTest : public testing::TaskFixture {
 protected:
  // Returns the number of frames until the task completes, or -1 when it never does.
  static int FramesUntilDone(const Task<void>& task, float dt, float scale) {
    return FramesUntil([&] { return task.IsCompleted(); }, dt, scale);
  }
};

// At scale 0.5 a 0.05 s frame counts as 0.025 s, so 100 ms take four frames. For 101 ms two frames
// reach 0.1 s and fall just short, so a third is needed. The 0.7 s and 1/60 s rows need some
// tolerance for float rounding, or they would finish a frame late.
TEST_F(DelayTest, DelayCountsItsClock) {
  struct Case {
    DelayType type;
    float scale;
    float dt;
    int ms;
    int frames;  // -1: never
  };
  const Case cases[] = {
      {DelayType::DeltaTime, 1.f, 0.05f, 100, 2},
      {DelayType::DeltaTime, 0.5f, 0.05f, 100, 4},
      {DelayType::DeltaTime, 0.f, 0.05f, 100, -1},  // frozen game time
      {DelayType::UnscaledDeltaTime, 0.f, 0.05f, 100, 2},
      {DelayType::Realtime, 0.f, 0.05f, 100, 2},
      {DelayType::DeltaTime, 1.f, 0.7f, 700, 1},  // 0.7f is a hair below 0.7
      {DelayType::DeltaTime, 1.f, 1.f / 60.f, 1000, 60},
      {DelayType::DeltaTime, 1.f, 0.05f, 101, 3},
  };
  for (const auto& c : cases) {
    // Drops the frozen row's wait, which would otherwise still be pending during the rows after
    // it.
    TaskScheduler::Reset();
    auto task = Delay(c.ms, c.type);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(FramesUntilDone(task, c.dt, c.scale), c.frames)
        << "type " << static_cast<int>(c.type) << " scale " << c.scale << " ms " << c.ms;
  }
}

// Fifty frames at scale 0 count for nothing and the wait stays pending; the full 500 ms then take
// five frames of 0.1 s.
TEST_F(DelayTest, ScaledDelayWaitsOutAPauseThenResumes) {
  auto task = Delay(500);
  Frames(50, 0.1f, 0.f);
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 1u);
  EXPECT_EQ(FramesUntilDone(task, 0.1f, 1.f), 5);
  EXPECT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

TEST_F(DelayTest, DelayFrameResumesAtTheNthLaterPoint) {
  for (int n : {1, 2, 5}) {
    auto task = DelayFrame(n);
    EXPECT_EQ(FramesUntilDone(task, 0.02f, 1.f), n) << n;
  }
  // Zero frames need no point at all, whereas Yield still waits for one.
  EXPECT_TRUE(DelayFrame(0).IsCompleted());
  auto yielded = Yield();
  EXPECT_FALSE(yielded.IsCompleted());
  EXPECT_EQ(FramesUntilDone(yielded, 0.02f, 1.f), 1);
}

// A cancelled token outranks a zero delay, so that task is canceled and not successful. Negative
// arguments throw from the call itself and do not turn into a faulted task.
TEST_F(DelayTest, ZeroAndNegativeArguments) {
  EXPECT_TRUE(Delay(0).IsCompletedSuccessfully());
  CancellationTokenSource cts;
  cts.Cancel();
  EXPECT_TRUE(Delay(0, DelayType::DeltaTime, cts.Token()).IsCanceled());
  EXPECT_THROW(Delay(-1), std::invalid_argument);
  EXPECT_THROW(DelayFrame(-1), std::invalid_argument);
}

// The frame driver advances Time::frameCount at the start of each frame, before Update.
TEST_F(DelayTest, TheFrameOfCreationDoesNotCount) {
  // The counters are set by hand here so that the waits can be created between the start of frame
  // 2 and its frame point, where Update code would create them.
  Time::frameCount = 1;
  TaskScheduler::RunFramePoint();  // frame 1
  Time::frameCount = 2;            // frame 2 starts; its Update makes the waits
  Time::deltaTime = Time::unscaledDeltaTime = 0.05f;
  auto frames = DelayFrame(2);
  auto timed = Delay(50);
  TaskScheduler::RunFramePoint();  // frame 2's own point
  EXPECT_FALSE(frames.IsCompleted());
  EXPECT_FALSE(timed.IsCompleted());  // frame 2's delta was spent before the delay began
  Time::frameCount = 3;
  TaskScheduler::RunFramePoint();
  EXPECT_FALSE(frames.IsCompleted());
  EXPECT_TRUE(timed.IsCompleted());
  Time::frameCount = 4;
  TaskScheduler::RunFramePoint();
  EXPECT_TRUE(frames.IsCompleted());  // frame 2 + 2
}

// The vector is held by reference across suspensions, so it must outlive the coroutine.
Task<void> ChainOfYields(std::vector<int64_t>& points) {
  for (int i = 0; i < 3; ++i) {
    co_await Yield();
    points.push_back(TaskScheduler::FramePointCount());
  }
}

// The second and third Yield are made while a frame point is running. If that same point served
// them too, all three entries would read start + 1.
TEST_F(DelayTest, AWaitMadeAtAPointCountsFromTheNextOne) {
  std::vector<int64_t> points;
  auto start = TaskScheduler::FramePointCount();
  auto task = ChainOfYields(points);
  Frames(5);
  EXPECT_EQ(points, (std::vector<int64_t>{start + 1, start + 2, start + 3}));
  EXPECT_TRUE(task.IsCompleted());
}

// The three kinds of wait share one order: they resume as they were created, not grouped by kind.
TEST_F(DelayTest, DueWaitsResumeInCreationOrder) {
  std::vector<std::string> order;
  DelayFrame(1).ContinueWith([&] { order.push_back("frame"); });
  Delay(10).ContinueWith([&] { order.push_back("delay"); });
  Yield().ContinueWith([&] { order.push_back("yield"); });
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"frame", "delay", "yield"}));
}

TEST_F(DelayTest, TwoFramesLaterContinuation) {
  int64_t disposedAt = 0;
  Frame();
  // Read after a first frame, so the expected value is relative to the point count and does not
  // assume that it starts at 0.
  auto start = TaskScheduler::FramePointCount();
  DelayFrame(2).ContinueWith([&] { disposedAt = TaskScheduler::FramePointCount(); });
  Frames(4);
  EXPECT_EQ(disposedAt, start + 2);
}

// --- Cancellation ---

Task<std::string> AwaitDelay(int ms, CancellationToken token) {
  // Turns the outcome into text, so the tests can tell a finished delay, a cancellation by this
  // token and one by a different token apart.
  try {
    co_await Delay(ms, DelayType::DeltaTime, token);
    co_return "done";
  } catch (const OperationCanceledException& e) {
    co_return e.Token() == token ? "canceled" : "wrong token";
  }
}

// Cancel resumes the waiting coroutine inside the call and removes its wait, so the count drops
// from 3 to 2 with no frame in between. The other two already have 0.05 s behind them and finish
// with the next frame.
TEST_F(DelayTest, CancellingAPendingDelayThrowsToItsAwaiterAtOnce) {
  CancellationTokenSource cts, other;
  auto canceled = AwaitDelay(500, cts.Token());
  auto unaffected = AwaitDelay(100, other.Token());
  auto noToken = AwaitDelay(100, {});
  Frame(0.05f);
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 3u);
  cts.Cancel();
  ASSERT_TRUE(canceled.IsCompleted());  // no frame needed
  EXPECT_EQ(canceled.GetResult(), "canceled");
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 2u);
  EXPECT_FALSE(unaffected.IsCompleted());
  Frame(0.05f);
  EXPECT_EQ(unaffected.GetResult(), "done");
  EXPECT_EQ(noToken.GetResult(), "done");
}

// A token that is already cancelled gives a canceled task straight away and creates no wait, so
// nothing stays pending.
TEST_F(DelayTest, CancellingAFrameWaitAndAnAlreadyCancelledToken) {
  CancellationTokenSource cts;
  auto frames = DelayFrame(10, cts.Token());
  cts.Cancel();
  EXPECT_TRUE(frames.IsCanceled());
  EXPECT_THROW(frames.GetResult(), OperationCanceledException);
  auto late = DelayFrame(3, cts.Token());
  EXPECT_TRUE(late.IsCanceled());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

TEST_F(DelayTest, CancelAfterCompletionChangesNothing) {
  CancellationTokenSource cts;
  auto task = DelayFrame(1, cts.Token());
  Frame();
  ASSERT_TRUE(task.IsCompletedSuccessfully());
  cts.Cancel();
  EXPECT_TRUE(task.IsCompletedSuccessfully());
}

// Both waits are due at the same point, and first resumes first because it was created first. Its
// continuation cancels second, so the scheduler must not go on to complete a wait that has been
// cancelled in the meantime.
TEST_F(DelayTest, AContinuationMayCancelAnotherWaitDueAtTheSamePoint) {
  CancellationTokenSource cts;
  auto first = DelayFrame(1);
  auto second = DelayFrame(1, cts.Token());
  first.ContinueWith([&] { cts.Cancel(); });
  Frame();
  EXPECT_TRUE(first.IsCompletedSuccessfully());
  EXPECT_TRUE(second.IsCanceled());
}

// --- Reset ---

struct Flag {
  // Refers to a bool of the test, which is set when the coroutine frame holding this object is
  // destroyed. That makes the release of a suspended coroutine visible.
  bool& destroyed;
  ~Flag() { destroyed = true; }
};

Task<void> HoldsFlagAcrossDelay(bool& destroyed, bool& resumed) {
  Flag flag{destroyed};
  co_await Delay(1000);
  resumed = true;
}

Task<int> AwaitsInner(Task<void> inner, bool& destroyed) {
  Flag flag{destroyed};
  co_await inner;
  co_return 1;
}

// Reset destroys the waiting coroutine instead of resuming it, so resumed stays false even after
// 10 s of frames. The outer coroutine waits for the inner one and is freed with it, yet both Task
// handles stay usable and just never complete.
TEST_F(DelayTest, ResetDropsWaitsAndFreesTheirCoroutines) {
  bool innerDestroyed = false, outerDestroyed = false, resumed = false;
  auto inner = HoldsFlagAcrossDelay(innerDestroyed, resumed);
  auto outer = AwaitsInner(inner, outerDestroyed);
  TaskScheduler::Reset();
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
  EXPECT_TRUE(innerDestroyed);
  EXPECT_TRUE(outerDestroyed);  // it could never resume either
  Frames(100, 0.1f);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(outer.IsCompleted());
  // Awaiting a task that can never complete frees the awaiter at once too.
  bool lateDestroyed = false;
  auto late = AwaitsInner(inner, lateDestroyed);
  EXPECT_TRUE(lateDestroyed);
  EXPECT_FALSE(late.IsCompleted());
}

Task<void> AwaitsForever(Task<int> never, bool& destroyed) {
  Flag flag{destroyed};
  co_await never;
}

// The completion source is the one object able to finish this task. When it goes at the end of the
// block, the suspended coroutine is freed, while the waiter handle outside the block survives and
// stays incomplete.
TEST_F(DelayTest, DroppingTheLastProducerFreesItsAwaiters) {
  bool destroyed = false;
  Task<void> waiter;
  {
    TaskCompletionSource<int> tcs;
    waiter = AwaitsForever(tcs.Task(), destroyed);
    EXPECT_FALSE(destroyed);
  }
  // Nobody can complete the task any more, so the coroutine waiting for it is gone.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(waiter.IsCompleted());
}

}  // namespace
}  // namespace Engine
