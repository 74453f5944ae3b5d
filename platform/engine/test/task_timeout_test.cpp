/*
 * Drives TimeoutController with simulated frames to check when its token is cancelled and when it
 * can be used again. The usual cycle is Timeout, wait, Reset, then Timeout again. Reset returns
 * true while the token is still usable and false once it was cancelled or the controller disposed;
 * IsTimeout tells an expired limit from a cancellation that came through an outer token.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Task.h"
#include "platform/engine/TimeoutController.h"
#include "platform/engine/test/task_test_support.h"

namespace Engine {
namespace {

using TimeoutTest = testing::TaskFixture;

TEST_F(TimeoutTest, TimesOutInGameTimeAndRenewsOnReset) {
  TimeoutController controller;
  auto token = controller.Timeout(100);
  EXPECT_FALSE(token.IsCancellationRequested());
  Frames(10, 0.05f, 0.f);  // paused game: no time passes
  EXPECT_FALSE(controller.IsTimeout());
  // 100 ms at 0.05 s a frame takes two frames. The ten paused frames before had scale 0 and added
  // nothing.
  EXPECT_EQ(FramesUntil([&] { return token.IsCancellationRequested(); }, 0.05f, 1.f), 2);
  EXPECT_TRUE(controller.IsTimeout());
  EXPECT_FALSE(controller.Reset());
  EXPECT_FALSE(controller.IsTimeout());
  auto fresh = controller.Timeout(100);
  // After a timeout the controller hands out a different token, as the old one is already
  // cancelled.
  EXPECT_FALSE(fresh == token);
  EXPECT_FALSE(fresh.IsCancellationRequested());
  Frames(2, 0.05f);
  EXPECT_TRUE(fresh.IsCancellationRequested());
}

TEST_F(TimeoutTest, ReuseWithoutTimeOutKeepsTheSameToken) {
  TimeoutController controller;
  auto first = controller.Timeout(100);
  Frame(0.05f);
  EXPECT_TRUE(controller.Reset());
  // Ten frames are 500 ms, five times the limit, so a timer still armed would have fired.
  Frames(10, 0.05f);  // disarmed
  EXPECT_FALSE(first.IsCancellationRequested());
  auto second = controller.Timeout(100);
  EXPECT_TRUE(second == first);
  EXPECT_TRUE(controller.Reset());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

TEST_F(TimeoutTest, OuterTokenCancelsButIsNoTimeOut) {
  CancellationTokenSource outer;
  TimeoutController controller(outer.Token());
  auto token = controller.Timeout(1000);
  outer.Cancel();
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_FALSE(controller.IsTimeout());
  EXPECT_FALSE(controller.Reset());
  EXPECT_TRUE(controller.Token().IsCancellationRequested());  // the outer source stays cancelled
}

TEST_F(TimeoutTest, LinkedControllerStillTimesOutAndDisposeUnlinks) {
  CancellationTokenSource outer;
  TimeoutController controller(outer.Token(), DelayType::UnscaledDeltaTime);
  auto token = controller.Timeout(100);
  Frames(2, 0.05f, 0.f);  // unscaled: counts while paused
  EXPECT_TRUE(controller.IsTimeout());
  EXPECT_TRUE(token.IsCancellationRequested());
  // Cancellation passes from the outer token to the controller, not back.
  EXPECT_FALSE(outer.IsCancellationRequested());

  TimeoutController disposed(outer.Token());
  auto before = disposed.Token();
  // Dispose has to come before the outer cancel: it cuts the link, so the token taken earlier
  // stays uncancelled.
  disposed.Dispose();
  outer.Cancel();
  EXPECT_FALSE(before.IsCancellationRequested());
  EXPECT_THROW(disposed.Timeout(10), std::logic_error);
  EXPECT_FALSE(disposed.Reset());
  EXPECT_THROW(controller.Timeout(-5), std::invalid_argument);
}

Task<bool> WaitWithTimeout(TimeoutController& controller, int workMs, int timeoutMs) {
  auto token = controller.Timeout(timeoutMs);
  try {
    co_await Delay(workMs, DelayType::DeltaTime, token);
  } catch (const OperationCanceledException& e) {
    // Ties the exception to the armed token, so a cancellation from another source would not pass
    // as a timeout.
    EXPECT_TRUE(e.Token() == token);
    co_return false;
  }
  co_return true;
}

TEST_F(TimeoutTest, AnArmedTokenEndsAWait) {
  TimeoutController controller;
  struct Case {
    int workMs, timeoutMs;
    bool finished;
  };
  // One controller serves all three cases, so each Reset must leave it ready for the next. With
  // 1000/100 the limit runs out first and Reset returns false; in the other two the work ends
  // first and Reset returns true.
  for (const Case& c : {Case{1000, 100, false}, Case{100, 1000, true}, Case{50, 200, true}}) {
    auto task = WaitWithTimeout(controller, c.workMs, c.timeoutMs);
    FramesUntil([&] { return task.IsCompleted(); }, 0.05f);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetResult(), c.finished) << c.workMs << "/" << c.timeoutMs;
    EXPECT_EQ(controller.Reset(), c.finished);
  }
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

}  // namespace
}  // namespace Engine
