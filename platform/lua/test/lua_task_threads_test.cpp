#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/lua/State.h"
#include "platform/lua/TaskObject.h"

namespace {

// A task completed by another thread resumes its Lua coroutine on the main thread, at the frame
// point, never on the completing thread.
TEST(LuaTaskThreads, CompletionFromAnotherThreadResumesAtTheFramePoint) {
  Engine::MainThreadQueue::SetMainThread();
  Lua::State s;
  Engine::TaskCompletionSource<std::string> source;
  s.Global("task", source.Task());
  s.DoString("result = nil coroutine.wrap(function() result = await(task) end)()");
  std::thread worker([source]() mutable { source.TrySetResult(std::string("from worker")); });
  worker.join();
  EXPECT_TRUE(s.Global("result").IsNil());  // nothing ran on the worker
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(s.Global<std::string>("result"), "from worker");
  Engine::TaskScheduler::Reset();
}

}  // namespace
