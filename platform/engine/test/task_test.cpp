/*
 * Tests the coroutine Task type: how it starts, completes, fails, is cancelled and is shared. A
 * coroutine runs inside the call up to its first real suspension, and completing a
 * TaskCompletionSource resumes its awaiters inside TrySetResult, so these tests need no frames.
 * Most use such a source as a gate that holds a coroutine until the test opens it. Failures nobody
 * awaits go to a sink that is global to the scheduler, which is why SinkCapture swaps it and puts
 * it back. The last group covers combinators built on top of tasks.
 */
#include "platform/engine/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/test/task_test_support.h"

namespace Engine {
namespace {

using TaskTest = testing::TaskFixture;

// --- Eager start and completion ---

Task<int> CountThenWait(int& counter, TaskCompletionSource<int> gate) {
  ++counter;  // before the first suspension: runs inside the call
  int v = co_await gate.Task();
  ++counter;
  co_return v * 2;
}

// Until the gate opens, GetResult throws a logic_error instead of blocking. Opening it with 21
// runs the rest of the body inside TrySetResult, giving 21 * 2 = 42, and the later attempt with 5
// returns false and changes nothing.
TEST_F(TaskTest, BodyRunsEagerlyUpToFirstSuspension) {
  int counter = 0;
  TaskCompletionSource<int> gate;
  auto task = CountThenWait(counter, gate);
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_EQ(task.Status(), TaskStatus::Pending);
  EXPECT_THROW(task.GetResult(), std::logic_error);
  EXPECT_TRUE(gate.TrySetResult(21));
  EXPECT_EQ(counter, 2);  // resumed inline on the main thread
  ASSERT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_EQ(task.GetResult(), 42);
  EXPECT_FALSE(gate.TrySetResult(5));  // only the first outcome counts
  EXPECT_EQ(task.GetResult(), 42);
}

// A queue-like slot count: the slot is taken before the caller gets the task back.
struct Slots {
  int inUse = 0;
};
// The slot is taken before the first suspension and given back when the work completes, so the
// count is right even if nobody awaits the returned task.
Task<void> Process(Slots& slots, TaskCompletionSource<void> work) {
  ++slots.inUse;
  co_await work.Task();
  --slots.inUse;
}

// Both calls have counted themselves by the time they return, hence 2. Finishing a brings the
// count down inside TrySetResult and leaves the coroutine of b suspended.
TEST_F(TaskTest, SlotIsCountedBeforeAnyoneAwaits) {
  Slots slots;
  TaskCompletionSource<void> a, b;
  auto ta = Process(slots, a);
  auto tb = Process(slots, b);
  EXPECT_EQ(slots.inUse, 2);
  a.TrySetResult();
  EXPECT_EQ(slots.inUse, 1);
  EXPECT_TRUE(ta.IsCompleted());
  EXPECT_FALSE(tb.IsCompleted());
  b.TrySetResult();
  EXPECT_EQ(slots.inUse, 0);
}

// Has nothing to wait for, so its task is already completed when the call returns.
Task<std::string> Immediate(std::string s) { co_return s + "!"; }

// Measures how many frame points pass during the await; a finished task must not cost one.
Task<std::string> AwaitFinished(int& pointsWhileSuspended) {
  auto done = Immediate("done");
  EXPECT_TRUE(done.IsCompleted());
  auto before = TaskScheduler::FramePointCount();
  std::string r = co_await done;
  pointsWhileSuspended = static_cast<int>(TaskScheduler::FramePointCount() - before);
  co_return r;
}

TEST_F(TaskTest, AwaitingAFinishedTaskContinuesAtOnce) {
  // Starts at -1 so that the 0 checked below proves the coroutine got as far as storing its
  // measurement.
  int points = -1;
  auto task = AwaitFinished(points);
  ASSERT_TRUE(task.IsCompleted());  // no frame was needed
  EXPECT_EQ(task.GetResult(), "done!");
  EXPECT_EQ(points, 0);
}

// --- Exceptions ---

Task<int> Throws(TaskCompletionSource<void> gate, bool before) {
  // Thrown during the call itself, yet it does not reach the caller: it is stored in the returned
  // task, just like the one thrown after the gate.
  if (before) throw std::runtime_error("early");
  co_await gate.Task();
  throw std::runtime_error("late");
}

// The await rethrows the inner exception with its own type and text, which is why an ordinary
// catch by type works here.
Task<std::string> Catches(Task<int> inner) {
  try {
    co_await inner;
  } catch (const std::runtime_error& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "nothing";
}

// In the early case the inner task has failed before outer awaits it; in the late case opening the
// gate runs inner and then outer. Catching the failure in the awaiter does not use it up, as
// GetResult on the inner task still throws afterwards.
TEST_F(TaskTest, ExceptionsPropagateToTheAwaiter) {
  struct Case {
    bool before;
    std::string expected;
  };
  for (const Case& c : {Case{true, "caught early"}, Case{false, "caught late"}}) {
    TaskCompletionSource<void> gate;
    auto inner = Throws(gate, c.before);
    auto outer = Catches(inner);
    gate.TrySetResult();
    ASSERT_TRUE(outer.IsCompletedSuccessfully()) << c.expected;
    EXPECT_EQ(outer.GetResult(), c.expected);
    EXPECT_TRUE(inner.IsFaulted());
    EXPECT_FALSE(inner.IsCanceled());
    EXPECT_TRUE(inner.IsCompleted());
    EXPECT_THROW(inner.GetResult(), std::runtime_error);
    EXPECT_NE(inner.GetException(), nullptr);
  }
}

Task<void> ThrowsCanceled(CancellationToken token) {
  // Awaiting a finished task does not suspend, but it makes this function a coroutine. Without it
  // the throw would go straight to the caller and no task would exist.
  co_await Task<void>::CompletedTask();
  throw OperationCanceledException(token);
}

// Four routes lead to the same status. FromException looks at the type of what it is given, so an
// OperationCanceledException makes the task canceled and not faulted. The token passed in comes
// back with the exception.
TEST_F(TaskTest, OperationCanceledMakesTheTaskCanceledNotFaulted) {
  CancellationTokenSource cts;
  auto fromBody = ThrowsCanceled(cts.Token());
  auto fromHelper = Task<int>::FromCanceled(cts.Token());
  auto fromException = Task<void>::FromException(std::make_exception_ptr(OperationCanceledException()));
  TaskCompletionSource<int> tcs;
  tcs.TrySetCanceled(cts.Token());
  for (TaskStatus s : {fromBody.Status(), fromHelper.Status(), fromException.Status(), tcs.Task().Status()}) {
    EXPECT_EQ(s, TaskStatus::Canceled);
  }
  try {
    fromHelper.GetResult();
    FAIL() << "no exception";
  } catch (const OperationCanceledException& e) {
    EXPECT_TRUE(e.Token() == cts.Token());
  }
}

TEST_F(TaskTest, StaticHelpersAreCompleted) {
  EXPECT_EQ(Task<int>::FromResult(7).GetResult(), 7);
  EXPECT_TRUE(Task<void>::CompletedTask().IsCompletedSuccessfully());
  // A default constructed task counts as succeeded and holds a default constructed value, here the
  // empty string.
  EXPECT_TRUE(Task<std::string>().IsCompletedSuccessfully());
  EXPECT_EQ(Task<std::string>().GetResult(), "");
  auto faulted = Task<int>::FromException(std::make_exception_ptr(std::out_of_range("x")));
  EXPECT_TRUE(faulted.IsFaulted());
  EXPECT_THROW(faulted.GetResult(), std::out_of_range);
}

// --- Fire and forget ---

struct SinkCapture {
  std::vector<std::string> messages;
  // The sink that was active before, kept because the scheduler holds one sink for all tests.
  TaskScheduler::ExceptionSink previous;
  ~SinkCapture() { TaskScheduler::SetUnobservedExceptionSink(previous); }
  // The installed lambda holds this, so the object has to stay in place while its sink is active;
  // the destructor ends that by restoring the previous sink.
  SinkCapture() {
    previous = TaskScheduler::SetUnobservedExceptionSink([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        messages.push_back(ex.what());
      }
    });
  }
};

// A task that has already failed is reported inside Forget. One that is still pending is reported
// when it fails, here while the gate opens. The successful task adds nothing, so the list grows
// from one entry to two.
TEST_F(TaskTest, ForgottenFaultsReachTheSinkOnce) {
  SinkCapture sink;
  TaskCompletionSource<void> gate;
  Throws(gate, true).Forget();  // already faulted
  auto late = Throws(gate, false);
  late.Forget();
  Immediate("fine").Forget();
  EXPECT_EQ(sink.messages, std::vector<std::string>{"early"});
  gate.TrySetResult();
  EXPECT_EQ(sink.messages, (std::vector<std::string>{"early", "late"}));
}

// The single log entry matters as much as its text: it shows that the forgotten canceled task was
// not logged.
TEST_F(TaskTest, DefaultSinkLogsFaultsAndIgnoresCancellation) {
  LogCapture log;
  TaskCompletionSource<void> gate;
  Throws(gate, true).Forget();
  Task<void>::FromCanceled().Forget();
  EXPECT_EQ(log.Count("early", LogType::Error), 1);
  EXPECT_EQ(log.Entries().size(), 1u);
}

// After the reset the capture is no longer installed, so the failure must appear in the log and
// not in its messages.
TEST_F(TaskTest, ResetRestoresTheDefaultSink) {
  SinkCapture sink;
  TaskScheduler::Reset();
  LogCapture log;
  Task<void>::FromException(std::make_exception_ptr(std::runtime_error("after reset"))).Forget();
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(log.Count("after reset", LogType::Error), 1);
}

// --- Shared awaiters and continuations ---

Task<int> AddOne(Task<int> source, std::vector<int>& order, int id) {
  // Suspends until source is done and notes its id on resuming, which lets the test read off the
  // order of resumption.
  int v = co_await source;
  order.push_back(id);
  co_return v + 1;
}

// One result of 10 reaches three coroutines and a callback, and each coroutine returns 10 + 1 =
// 11. They resume in the order in which they began to wait, and an awaiter that comes after
// completion gets its value without suspending.
TEST_F(TaskTest, SeveralAwaitersShareOneTaskAndResumeInOrder) {
  TaskCompletionSource<int> tcs;
  std::vector<int> order;
  auto shared = tcs.Task();
  std::vector<Task<int>> waiters;
  for (int i = 0; i < 3; ++i) waiters.push_back(AddOne(shared, order, i));
  int continued = 0;
  shared.ContinueWith([&](const Task<int>& t) { continued = t.GetResult(); });
  EXPECT_TRUE(order.empty());
  tcs.TrySetResult(10);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  for (auto& w : waiters) EXPECT_EQ(w.GetResult(), 11);
  EXPECT_EQ(continued, 10);
  // Late awaiters of the finished task get the same result.
  EXPECT_EQ(AddOne(shared, order, 3).GetResult(), 11);
}

// On a finished task the callback runs inside ContinueWith. When a callback throws, the exception
// goes to the sink and does not come out of TrySetResult, so the callback behind it still runs and
// takes ran from 1 to 2.
TEST_F(TaskTest, ContinueWithRunsAtOnceWhenDoneAndReportsItsOwnFailure) {
  SinkCapture sink;
  int ran = 0;
  auto done = Task<int>::FromResult(1);
  done.ContinueWith([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  TaskCompletionSource<int> tcs;
  tcs.Task().ContinueWith([] { throw std::runtime_error("in continuation"); });
  tcs.Task().ContinueWith([&] { ++ran; });
  tcs.TrySetResult(2);
  EXPECT_EQ(ran, 2);  // the failing callback did not stop the next one
  EXPECT_EQ(sink.messages, std::vector<std::string>{"in continuation"});
}

// --- WhenAll / WhenAny ---

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndKeepsOrder) {
  // The tasks finish in the order c, a, b, but the results follow the input positions and read 1,
  // 2, 3. An empty list completes at once with an empty result.
  TaskCompletionSource<int> a, b, c;
  auto all = WhenAll(std::vector<Task<int>>{a.Task(), b.Task(), c.Task()});
  c.TrySetResult(3);
  a.TrySetResult(1);
  EXPECT_FALSE(all.IsCompleted());
  b.TrySetResult(2);
  ASSERT_TRUE(all.IsCompletedSuccessfully());
  EXPECT_EQ(all.GetResult(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).GetResult().empty());
}

// Every input is finished beforehand, so WhenAll has its outcome on return. In the mixed row the
// cancellation stands first, which shows that the kind of outcome decides and not the position.
TEST_F(TaskTest, WhenAllOutcomeTable) {
  auto ok = [] { return Task<void>::CompletedTask(); };
  auto fault = [] { return Task<void>::FromException(std::make_exception_ptr(std::runtime_error("f"))); };
  auto cancel = [] { return Task<void>::FromCanceled(); };
  struct Case {
    std::vector<Task<void>> tasks;
    TaskStatus expected;
  };
  std::vector<Case> cases;
  cases.push_back({{}, TaskStatus::Succeeded});
  cases.push_back({{ok(), ok()}, TaskStatus::Succeeded});
  cases.push_back({{ok(), cancel(), ok()}, TaskStatus::Canceled});
  cases.push_back({{cancel(), fault()}, TaskStatus::Faulted});  // a fault outranks a cancellation
  cases.push_back({{fault(), ok()}, TaskStatus::Faulted});
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(WhenAll(cases[i].tasks).Status(), cases[i].expected) << "case " << i;
  }
}

// A failure does not end the combined task early. It stays incomplete until b is done too, and
// then reports the fault.
TEST_F(TaskTest, WhenAllWithAPendingFaultWaitsForTheRest) {
  TaskCompletionSource<void> a, b;
  auto all = WhenAll({a.Task(), b.Task()});
  a.TrySetException(std::make_exception_ptr(std::runtime_error("a")));
  EXPECT_FALSE(all.IsCompleted());
  b.TrySetResult();
  EXPECT_TRUE(all.IsFaulted());
}

// The result pairs the index of the winner with its value: b finishes first, so it is index 1, and
// the later result of a is ignored. A fault counts as finishing as well and is passed on. An empty
// list could never finish, so it is refused with an exception.
TEST_F(TaskTest, WhenAnyTakesTheFirst) {
  TaskCompletionSource<std::string> a, b;
  auto any = WhenAny(std::vector<Task<std::string>>{a.Task(), b.Task()});
  EXPECT_FALSE(any.IsCompleted());
  b.TrySetResult("b");
  a.TrySetResult("a");
  ASSERT_TRUE(any.IsCompletedSuccessfully());
  EXPECT_EQ(any.GetResult().first, 1u);
  EXPECT_EQ(any.GetResult().second, "b");

  TaskCompletionSource<void> c, d;
  auto anyVoid = WhenAny({c.Task(), d.Task()});
  c.TrySetException(std::make_exception_ptr(std::runtime_error("c")));
  EXPECT_TRUE(anyVoid.IsFaulted());
  EXPECT_THROW(WhenAny(std::vector<Task<void>>{}), std::invalid_argument);
}

// Cancelling ends the wrapper and leaves the work itself pending. The work may still complete with
// 4 later, but that no longer changes the wrapper.
TEST_F(TaskTest, ExternalCancellationEndsOnlyTheWait) {
  TaskCompletionSource<int> work;
  CancellationTokenSource cts;
  auto waited = AttachExternalCancellation(work.Task(), cts.Token());
  EXPECT_FALSE(waited.IsCompleted());
  cts.Cancel();
  EXPECT_TRUE(waited.IsCanceled());
  EXPECT_FALSE(work.Task().IsCompleted());
  work.TrySetResult(4);
  EXPECT_TRUE(waited.IsCanceled());

  TaskCompletionSource<int> quick;
  CancellationTokenSource later;
  auto passed = AttachExternalCancellation(quick.Task(), later.Token());
  quick.TrySetResult(5);
  later.Cancel();  // its registration went with the completion
  EXPECT_EQ(passed.GetResult(), 5);

  TaskCompletionSource<void> failing;
  // Here the wait is over before it begins, although failing is still pending. The next wrapper
  // uses a token that is never cancelled, so the fault of the task comes through.
  auto fault = AttachExternalCancellation(failing.Task(), later.Token());
  EXPECT_TRUE(fault.IsCanceled());  // the token was already cancelled
  CancellationTokenSource idle;
  auto faulted = AttachExternalCancellation(failing.Task(), idle.Token());
  failing.TrySetException(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_TRUE(faulted.IsFaulted());
  // A token that cannot be cancelled needs no wrapper, so the same task comes back.
  EXPECT_TRUE(AttachExternalCancellation(quick.Task(), {}) == quick.Task());
}

}  // namespace
}  // namespace Engine
