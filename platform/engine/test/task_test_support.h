#pragma once
// Fixture for task tests: a fresh scheduler and clock per test, and frames simulated by hand.
#include <gtest/gtest.h>

#include "platform/engine/TaskScheduler.h"
#include "platform/engine/Time.h"

namespace Engine::testing {

class TaskFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    TaskScheduler::Reset();
  }
  void TearDown() override {
    TaskScheduler::Reset();
    Time::Reset();
  }
  // One frame: the frame's clock as the frame driver would set it, then the task point.
  static void Frame(float dt = 0.02f, float scale = 1.f) {
    Time::timeScale = scale;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * scale;
    Time::realtimeSinceStartup += dt;
    TaskScheduler::RunFramePoint();
  }
  static void Frames(int n, float dt = 0.02f, float scale = 1.f) {
    for (int i = 0; i < n; ++i) Frame(dt, scale);
  }
  // Frames run until `done` holds (at most `limit`); -1 when it still does not.
  template <class Done>
  static int FramesUntil(Done done, float dt = 0.02f, float scale = 1.f, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame(dt, scale);
      if (done()) return frame;
    }
    return -1;
  }
};

}  // namespace Engine::testing
