/*
 * Checks how a cancellation request travels from a source through its tokens to registered
 * callbacks, linked sources and timers. A callback stays registered as long as its registration
 * object lives, so the tests keep those objects in locals even where they look unused. Cancel runs
 * the callbacks inside the call, while CancelAfter depends on frames, which the fixture's Frame,
 * Frames and FramesUntil helpers supply. Timer tests also look at PendingWaitCount, which must
 * return to 0 once a timer has fired or been dropped.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/test/task_test_support.h"

namespace Engine {
namespace {

using CancellationTest = testing::TaskFixture;

// A token without a source still accepts a registration, so callers need no special case for it;
// the callback is simply never called.
TEST_F(CancellationTest, NoneNeverCancels) {
  CancellationToken none;
  EXPECT_FALSE(none.CanBeCanceled());
  EXPECT_FALSE(none.IsCancellationRequested());
  EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
  bool called = false;
  auto reg = none.Register([&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(none == CancellationToken::None());
}

// Disposing r2 before the cancel takes 2 out of the sequence, and the second Cancel runs nothing
// again, which leaves 1 and 3.
TEST_F(CancellationTest, CallbacksRunOnceInRegistrationOrder) {
  CancellationTokenSource cts;
  auto token = cts.Token();
  EXPECT_TRUE(token.CanBeCanceled());
  std::vector<int> order;
  auto r1 = token.Register([&] { order.push_back(1); });
  auto r2 = token.Register([&] { order.push_back(2); });
  auto r3 = token.Register([&] { order.push_back(3); });
  r2.Dispose();
  EXPECT_FALSE(token.IsCancellationRequested());
  cts.Cancel();
  cts.Cancel();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_TRUE(cts.IsCancellationRequested());
  // Registering on a cancelled token calls at once.
  auto late = token.Register([&] { order.push_back(4); });
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
  // The exception carries the token that caused it, so a catcher can tell its own cancellation
  // from someone else's.
  try {
    token.ThrowIfCancellationRequested();
    FAIL() << "no exception";
  } catch (const OperationCanceledException& e) {
    EXPECT_TRUE(e.Token() == token);
    EXPECT_STRNE(e.what(), "");
  }
}

// The total shows which registrations survived: 100 would come from the one dropped at the end of
// the block, 1 from the one moved out of it. The emptied source of the move must not unregister
// the callback when it is destroyed, or the total would be 0.
TEST_F(CancellationTest, RegistrationIsRaiiAndMovable) {
  CancellationTokenSource cts;
  int calls = 0;
  CancellationRegistration kept;
  {
    auto dropped = cts.Token().Register([&] { calls += 100; });
    auto moved = cts.Token().Register([&] { calls += 1; });
    kept = std::move(moved);
  }
  cts.Cancel();
  EXPECT_EQ(calls, 1);
}

TEST_F(CancellationTest, ACallbackMayUnregisterALaterOneAndFailuresGoToTheSink) {
  std::vector<std::string> faults;
  // The sink refers to the local vector, so the previous sink has to be put back before the test
  // ends. The exception is rethrown because an exception_ptr cannot be read directly.
  auto previous = TaskScheduler::SetUnobservedExceptionSink([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      faults.push_back(ex.what());
    }
  });
  CancellationTokenSource cts;
  // Declared ahead of the first callback, which refers to it, and filled in after that callback is
  // registered. Registration order decides that first runs while second is still waiting.
  CancellationRegistration second;
  bool secondRan = false, thirdRan = false;
  auto first = cts.Token().Register([&] {
    second.Dispose();
    throw std::runtime_error("callback failed");
  });
  second = cts.Token().Register([&] { secondRan = true; });
  auto third = cts.Token().Register([&] { thirdRan = true; });
  // Does not throw, although the first callback does: the failure goes to the sink and the third
  // callback still runs.
  cts.Cancel();
  EXPECT_FALSE(secondRan);
  EXPECT_TRUE(thirdRan);
  EXPECT_EQ(faults, std::vector<std::string>{"callback failed"});
  TaskScheduler::SetUnobservedExceptionSink(previous);
}

// In the "already" row the linked source is born cancelled, so its callback runs during Register
// and not through a later Cancel. The None token among the parents adds nothing.
TEST_F(CancellationTest, LinkedSources) {
  struct Case {
    const char* name;
    bool cancelFirst, cancelSecond, preCancelled;
    bool expected;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false},
      {"first", true, false, false, true},
      {"second", false, true, false, true},
      {"already", false, false, true, true},
  };
  for (const auto& c : cases) {
    CancellationTokenSource a, b;
    if (c.preCancelled) a.Cancel();
    auto linked = CancellationTokenSource::CreateLinkedTokenSource(a.Token(), b.Token(), CancellationToken::None());
    bool called = false;
    auto reg = linked.Token().Register([&] { called = true; });
    if (c.cancelFirst) a.Cancel();
    if (c.cancelSecond) b.Cancel();
    EXPECT_EQ(linked.IsCancellationRequested(), c.expected) << c.name;
    EXPECT_EQ(called, c.expected) << c.name;
  }
}

// Cancelling the grandchild must not climb to its parents. Cancelling root reaches child and,
// through it, second, while other, which shares just the grandchild with them, stays untouched.
TEST_F(CancellationTest, LinksRunDownwardOnlyAndThroughGenerations) {
  CancellationTokenSource root, other;
  auto child = CancellationTokenSource::CreateLinkedTokenSource({root.Token()});
  auto grandChild = CancellationTokenSource::CreateLinkedTokenSource(child.Token(), other.Token());
  grandChild.Cancel();
  EXPECT_FALSE(child.IsCancellationRequested());
  EXPECT_FALSE(root.IsCancellationRequested());
  auto second = CancellationTokenSource::CreateLinkedTokenSource(child.Token());
  root.Cancel();
  EXPECT_TRUE(child.IsCancellationRequested());
  EXPECT_TRUE(second.IsCancellationRequested());
  EXPECT_FALSE(other.IsCancellationRequested());
}

// Dispose cuts the link to the parent and forgets the callbacks, but not the ability to cancel:
// the child's own Cancel still sets the flag, and the callback stays silent.
TEST_F(CancellationTest, DisposeUnlinksAndDropsCallbacks) {
  CancellationTokenSource parent;
  auto child = CancellationTokenSource::CreateLinkedTokenSource(parent.Token());
  bool called = false;
  auto reg = child.Token().Register([&] { called = true; });
  child.Dispose();
  parent.Cancel();
  EXPECT_FALSE(child.IsCancellationRequested());
  child.Cancel();  // still cancellable by itself
  EXPECT_TRUE(child.IsCancellationRequested());
  EXPECT_FALSE(called);
}

// Two frames of 0.05 s make up the 100 ms. At scale 0 game time stops, so the DeltaTime timer
// never fires, while the unscaled and realtime clocks still need two frames.
TEST_F(CancellationTest, CancelAfterCountsItsClockAtTheFramePoints) {
  struct Case {
    DelayType type;
    float scale;
    int frames;  // -1: never
  };
  for (const Case& c : {Case{DelayType::DeltaTime, 1.f, 2}, Case{DelayType::DeltaTime, 0.f, -1},
                        Case{DelayType::UnscaledDeltaTime, 0.f, 2}, Case{DelayType::Realtime, 0.f, 2}}) {
    CancellationTokenSource cts;
    cts.CancelAfter(100, c.type);
    EXPECT_EQ(FramesUntil([&] { return cts.IsCancellationRequested(); }, 0.05f, c.scale, 50), c.frames)
        << static_cast<int>(c.type) << " " << c.scale;
    cts.Dispose();  // stops a timer that never fired
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
  }
}

// Rearming after 0.05 s throws away the time already counted, so the source is cancelled after the
// third frame and not the second. A value of -1 removes the timer altogether, and 0 waits for the
// next frame point instead of cancelling inside the call.
TEST_F(CancellationTest, CancelAfterRearmsAndDisarms) {
  CancellationTokenSource cts;
  cts.CancelAfter(100);
  Frame(0.05f);
  cts.CancelAfter(100);  // starts over
  Frame(0.05f);
  EXPECT_FALSE(cts.IsCancellationRequested());
  Frame(0.05f);
  EXPECT_TRUE(cts.IsCancellationRequested());

  CancellationTokenSource disarmed;
  disarmed.CancelAfter(50);
  disarmed.CancelAfter(-1);
  Frames(10, 0.05f);
  EXPECT_FALSE(disarmed.IsCancellationRequested());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);

  CancellationTokenSource zero;
  zero.CancelAfter(0);
  EXPECT_FALSE(zero.IsCancellationRequested());
  Frame();
  EXPECT_TRUE(zero.IsCancellationRequested());
}

// First a token outlives its source object and the timer must still reach it. Then a temporary
// source with no token left is dropped, and the later frames have to get past its timer and leave
// no wait behind.
TEST_F(CancellationTest, ATimerOfADroppedSourceIsHarmless) {
  CancellationToken token;
  {
    CancellationTokenSource cts;
    cts.CancelAfter(50);
    token = cts.Token();
  }
  Frames(3, 0.05f);
  EXPECT_TRUE(token.IsCancellationRequested());  // tokens keep the source alive
  { CancellationTokenSource().CancelAfter(50); }
  EXPECT_NO_FATAL_FAILURE(Frames(3, 0.05f));
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

}  // namespace
}  // namespace Engine
