#include "platform/engine/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace {

// Every test starts from a fresh scheduler and clock and leaves nothing pending behind.
class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    TaskScheduler::Reset();
  }
  void TearDown() override {
    TaskScheduler::Reset();
    Time::Reset();
  }
  // One simulated frame: the frame's clock, then the task point.
  static void Frame(float dt = 0.02f, float scale = 1.f) {
    Time::timeScale = scale;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * scale;
    Time::realtimeSinceStartup += dt;
    TaskScheduler::RunFramePoint();
  }
};

// --- Eager start and basic completion ---

Task<int> CountThenWait(int& counter, TaskCompletionSource<int> gate) {
  ++counter;  // before the first suspension: runs inside the call
  int v = co_await gate.Task();
  ++counter;
  co_return v * 2;
}

TEST_F(TaskTest, BodyRunsEagerlyUpToFirstSuspension) {
  int counter = 0;
  TaskCompletionSource<int> gate;
  auto task = CountThenWait(counter, gate);
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_EQ(task.Status(), TaskStatus::Pending);
  EXPECT_THROW(task.GetResult(), std::logic_error);
  gate.TrySetResult(21);
  EXPECT_EQ(counter, 2);  // resumed inline on the main thread
  ASSERT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_EQ(task.GetResult(), 42);
}

Task<std::string> Immediate(std::string s) { co_return s + "!"; }

Task<std::string> AwaitFinished(int& suspendedFrames) {
  auto done = Immediate("done");
  EXPECT_TRUE(done.IsCompleted());
  int before = static_cast<int>(TaskScheduler::FramePointCount());
  std::string r = co_await done;
  suspendedFrames = static_cast<int>(TaskScheduler::FramePointCount()) - before;
  co_return r;
}

TEST_F(TaskTest, AwaitingAFinishedTaskContinuesAtOnce) {
  int frames = -1;
  auto task = AwaitFinished(frames);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.GetResult(), "done!");
  EXPECT_EQ(frames, 0);
}

}  // namespace
}  // namespace Engine
