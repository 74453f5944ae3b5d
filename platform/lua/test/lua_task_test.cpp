/*
 * Checks how Engine::Task values behave in Lua: await suspends a coroutine until the C++ side
 * finishes the task, and ContinueWith registers a callback. Most tests put a task into a global,
 * start Lua code that waits on it, complete its TaskCompletionSource by hand and then look at what
 * the Lua code recorded. Completion resumes the waiting code before TrySetResult returns, whereas
 * the engine's own waits advance with RunFramePoint. Errors that have no caller land in the
 * fixture's unobserved list, so tests can require both their arrival and their absence.
 */
#include "platform/lua/TaskObject.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/Time.h"
#include "platform/lua/Class.h"
#include "platform/lua/State.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

// Owns a State and redirects the scheduler's process-wide exception sink for the duration of one
// test.
class LuaTask : public ::testing::Test {
 protected:
  LuaTask() {
    // The sink captures this, so it must not stay installed longer than the fixture lives. The
    // previous one is kept for the destructor.
    previousSink = Engine::TaskScheduler::SetUnobservedExceptionSink([this](std::exception_ptr e) {
      try {
        // An exception_ptr gives no direct access to its exception, so it is rethrown to read the
        // text.
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        unobserved.push_back(ex.what());
      }
    });
  }
  ~LuaTask() override {
    // The destructor body runs before the members are destroyed, so the sink that writes to
    // unobserved is gone before that vector is.
    Engine::TaskScheduler::SetUnobservedExceptionSink(previousSink);
    Engine::TaskScheduler::Reset();
  }

  Lua::State s;
  std::vector<std::string> unobserved;
  Engine::TaskScheduler::ExceptionSink previousSink;
};

TEST_F(LuaTask, AwaitResumesTheCoroutineWhenTheTaskCompletes) {
  Engine::TaskCompletionSource<int> source;
  s.Global("task", source.Task());
  // coroutine.resume reports an error as a false result and doesn't raise it, so assert is needed
  // to make a failure in the first part visible. The coroutine records 'before' and then stops in
  // await.
  s.DoString("steps = {} "
             "co = coroutine.create(function() steps[#steps + 1] = 'before' "
             "  local v = await(task) steps[#steps + 1] = 'after ' .. v end) "
             "assert(coroutine.resume(co))");
  EXPECT_EQ(s.DoString("return #steps, coroutine.status(co)")[1].As<std::string>(), "suspended");
  EXPECT_FALSE(s.DoString("return task.IsCompleted")[0].As<bool>());
  // No frame point is run in this test: by the time this call returns, the coroutine has already
  // gone on with v = 5 and ended.
  source.TrySetResult(5);
  auto r = s.DoString("return steps[2], coroutine.status(co), task.IsCompleted, task:GetResult()");
  EXPECT_EQ(r[0].As<std::string>(), "after 5");
  EXPECT_EQ(r[1].As<std::string>(), "dead");
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_EQ(r[3].As<int>(), 5);
  EXPECT_TRUE(unobserved.empty());
}

TEST_F(LuaTask, CompletedTasksDoNotSuspend) {
  s.Global("done", Engine::Task<std::string>::FromResult("ready"));
  s.Global("nothing", Engine::Task<void>::CompletedTask());
  // The wrapped function is called once. Had await suspended, that call would have returned early
  // without "ready". select('#') counts 0 for the void task, so await gives no value at all there,
  // not a nil.
  auto r = s.DoString("local out return coroutine.wrap(function() return await(done), select('#', await(nothing)) end)()");
  EXPECT_EQ(r[0].As<std::string>(), "ready");
  EXPECT_EQ(r[1].As<int>(), 0);
  // Outside a coroutine a finished task is fine; a pending one is an error.
  EXPECT_EQ(s.DoString("return await(done)")[0].As<std::string>(), "ready");
  Engine::TaskCompletionSource<int> pending;
  s.Global("pending", pending.Task());
  EXPECT_NE(LuaTest::ErrorOf(s, "await(pending)").find("await must be called inside a coroutine"), std::string::npos);
  EXPECT_NE(LuaTest::ErrorOf(s, "pending:GetResult()").find("not completed"), std::string::npos);
  EXPECT_NE(LuaTest::ErrorOf(s, "await(1)").find("Engine.Task expected, got number"), std::string::npos);
}

// await suspends inside pcall, and the task's failure is raised at that point on resumption, so
// pcall catches it and e holds the message.
TEST_F(LuaTask, FaultsAndCancellationRaiseInTheCoroutine) {
  Engine::TaskCompletionSource<int> failing, cancelled;
  s.Global("failing", failing.Task());
  s.Global("cancelled", cancelled.Task());
  s.DoString("results = {} "
             "for _, t in ipairs({failing, cancelled}) do "
             "  coroutine.wrap(function() local ok, e = pcall(await, t) results[#results + 1] = e end)() "
             "end");
  // The coroutines append as they are resumed, so completing the failing task first puts its
  // message in results[1].
  failing.TrySetException(std::make_exception_ptr(std::runtime_error("load failed")));
  cancelled.TrySetCanceled();
  auto r = s.DoString("return results[1], results[2]");
  EXPECT_EQ(r[0].As<std::string>(), "load failed");
  EXPECT_EQ(r[1].As<std::string>(), "The operation was canceled.");
  EXPECT_NE(LuaTest::ErrorOf(s, "failing:GetResult()").find("load failed"), std::string::npos);
}

// The coroutine is resumed by the task's completion, so no Lua code is there to receive its error.
// It must reach the sink once, with the coroutine's own stack in the text, which is why the name
// explode is looked for.
TEST_F(LuaTask, ErrorEndingAResumedCoroutineGoesToTheSinkWithItsTraceback) {
  Engine::TaskCompletionSource<int> source;
  s.Global("task", source.Task());
  s.DoString("coroutine.wrap(function() local v = await(task) local function explode() error('after ' .. v) end "
             "explode() end)()",
             "@flow.lua");
  source.TrySetResult(3);
  ASSERT_EQ(unobserved.size(), 1u);
  EXPECT_NE(unobserved[0].find("flow.lua:1: after 3"), std::string::npos) << unobserved[0];
  EXPECT_NE(unobserved[0].find("explode"), std::string::npos) << unobserved[0];
}

TEST_F(LuaTask, ResumingAnAwaitingCoroutineFromLuaIsAnError) {
  Engine::TaskCompletionSource<int> source;
  s.Global("task", source.Task());
  // The second resume comes from Lua while co still waits for its task. It returns false with a
  // message, and 'early' isn't taken for the task's result.
  auto r = s.DoString("local co = coroutine.create(function() return await(task) end) coroutine.resume(co) "
                      "return coroutine.resume(co, 'early')");
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("resumed before its task completed"), std::string::npos);
  source.TrySetResult(1);  // the coroutine is gone: nothing runs
  EXPECT_TRUE(unobserved.empty());
}

TEST_F(LuaTask, ContinueWithRunsOnceDone) {
  Engine::TaskCompletionSource<std::vector<int>> source;
  s.Global("task", source.Task());
  // The callback receives the task itself, and # applies to what GetResult returns: a table of
  // three numbers, so 3 is recorded.
  s.DoString("seen = {} task:ContinueWith(function(t) seen[#seen + 1] = #t:GetResult() end)");
  EXPECT_EQ(s.DoString("return #seen")[0].As<int>(), 0);
  source.TrySetResult(std::vector<int>{1, 2, 3});
  EXPECT_EQ(s.DoString("return seen[1]")[0].As<int>(), 3);
  // Already done: at once.
  s.DoString("task:ContinueWith(function(t) seen[#seen + 1] = t.IsCompleted end)");
  EXPECT_TRUE(s.DoString("return seen[2]")[0].As<bool>());
  // An error in the callback has no caller: it goes to the sink.
  s.DoString("task:ContinueWith(function() error('callback broke') end)");
  ASSERT_EQ(unobserved.size(), 1u);
  EXPECT_NE(unobserved[0].find("callback broke"), std::string::npos);
}

TEST_F(LuaTask, DisposedEnvironmentIsLeftAlone) {
  Engine::TaskCompletionSource<int> source, second;
  {
    Lua::State doomed;
    doomed.Global("task", source.Task());
    doomed.Global("other", second.Task());
    // Leaves one suspended coroutine and one callback pending when the State is destroyed at the
    // end of this block. Both sources outlive it, and completing them must not run anything on the
    // closed state.
    doomed.DoString("coroutine.wrap(function() await(task) end)() other:ContinueWith(function() end)");
  }
  source.TrySetResult(1);
  second.TrySetResult(2);
  EXPECT_TRUE(unobserved.empty());
}

TEST_F(LuaTask, EngineWaitsResumeAtTheFramePoint) {
  // Engine::Time is global, so it is reset before and after to keep this test's deltaTime from
  // leaking.
  Engine::Time::Reset();
  s.DoString("log = {} coroutine.wrap(function() await(Engine.Task.DelayFrame(2)) log[#log + 1] = 'frames' "
             "await(Engine.Task.Yield()) log[#log + 1] = 'yield' "
             "await(Engine.Task.Delay(100)) log[#log + 1] = 'delay' end)()");
  auto steps = [&] { return s.DoString("return #log")[0].As<int>(); };
  // DelayFrame(2) finishes at the second frame point. The Yield begun there waits for the third,
  // so each wait ends at a later point than the one that started it.
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(steps(), 0);
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(steps(), 1);
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(steps(), 2);
  // Set only now, since the first two waits count frames. At 0.06 s a frame, Delay(100) has seen
  // 60 ms after the next point and 120 ms after the one following.
  Engine::Time::deltaTime = 0.06f;
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(steps(), 2);
  Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(steps(), 3);  // 120 ms of scaled time have passed
  Engine::Time::Reset();
}

TEST_F(LuaTask, TasksGoBackToCpp) {
  // The function is registered without naming a State, after s was built, and s still finds it.
  Lua::Namespace("TaskTest").Function("Double", [](Engine::Task<int> t) { return t.GetResult() * 2; });
  s.Global("task", Engine::Task<int>::FromResult(21));
  s.Global("text", Engine::Task<std::string>::FromResult("x"));
  EXPECT_EQ(s.DoString("return TaskTest.Double(task)")[0].As<int>(), 42);
  // The result type is part of the check: a task holding a string is refused where a task holding
  // an int is wanted.
  EXPECT_NE(LuaTest::ErrorOf(s, "TaskTest.Double(text)").find("Engine.Task expected"), std::string::npos);
  auto back = s.Global<Engine::Task<int>>("task");
  EXPECT_EQ(back.GetResult(), 21);
}

}  // namespace
