/*
 * Checks how work finished on a worker thread reaches code on the main thread. Completing,
 * cancelling or dropping a source on a worker changes its state at once, while awaiters,
 * continuations and callbacks run only when the main thread drains the queue or reaches a frame
 * point. Tests with workers join them before their last checks, so "nothing has run yet" depends
 * on the missing drain and not on timing. The fixture resets scheduler and clock around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Task.h"
#include "platform/engine/test/task_test_support.h"

namespace Engine {
namespace {

using TaskThreadsTest = testing::TaskFixture;

struct Resumption {
  std::thread::id thread;
  int value = 0;
};

// Awaits work done by a worker thread, as a download completion would be.
Task<Resumption> AwaitWorker(Task<int> work) {
  int v = co_await work;
  co_return Resumption{std::this_thread::get_id(), v};
}

TEST_F(TaskThreadsTest, CompletionOnAWorkerResumesOnTheMainThread) {
  ASSERT_TRUE(MainThreadQueue::IsMainThread());
  TaskCompletionSource<int> tcs;
  auto waiter = AwaitWorker(tcs.Task());
  bool continued = false;
  tcs.Task().ContinueWith([&] { continued = MainThreadQueue::IsMainThread(); });
  // The source is captured by copy, yet the checks below read the outcome through the outer one:
  // copies share a single task state.
  std::thread worker([tcs]() mutable {
    EXPECT_FALSE(MainThreadQueue::IsMainThread());
    tcs.TrySetResult(99);
  });
  worker.join();
  EXPECT_TRUE(tcs.Task().IsCompleted());  // the outcome is visible at once
  EXPECT_FALSE(waiter.IsCompleted());     // but awaiters wait for the main thread
  EXPECT_FALSE(continued);
  Frame();
  ASSERT_TRUE(waiter.IsCompleted());
  EXPECT_EQ(waiter.GetResult().value, 99);
  EXPECT_EQ(waiter.GetResult().thread, std::this_thread::get_id());
  EXPECT_TRUE(continued);
}

TEST_F(TaskThreadsTest, ManyWorkersCompletingSharedWork) {
  constexpr int kWorkers = 8;
  std::vector<TaskCompletionSource<int>> sources(kWorkers);
  std::vector<Task<Resumption>> waiters;
  for (auto& s : sources) {
    // Two waiters per source, pushed side by side, so waiters[2k] and waiters[2k + 1] belong to
    // source k. Index 5 therefore expects the value 5 / 2 = 2.
    waiters.push_back(AwaitWorker(s.Task()));
    waiters.push_back(AwaitWorker(s.Task()));
  }
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    // Both captures are by value because the thread may start after the loop has moved on to the
    // next i.
    workers.emplace_back([source = sources[i], i]() mutable { source.TrySetResult(i); });
  }
  for (auto& w : workers) w.join();
  // Sixteen waiters hang on eight sources, yet the drain counts 8: both waiters of a source resume
  // within its single item.
  EXPECT_EQ(MainThreadQueue::Drain(), static_cast<size_t>(kWorkers));  // one post per completed task
  for (size_t i = 0; i < waiters.size(); ++i) {
    ASSERT_TRUE(waiters[i].IsCompleted());
    EXPECT_EQ(waiters[i].GetResult().value, static_cast<int>(i / 2));
    EXPECT_EQ(waiters[i].GetResult().thread, std::this_thread::get_id());
  }
}

TEST_F(TaskThreadsTest, PostsFromManyThreadsRunOnceInPerThreadOrder) {
  constexpr int kThreads = 6, kPerThread = 500;
  // Workers only post. The items that append to these vectors run inside Drain on the main thread,
  // so the vectors need no lock; offMain counts items that run elsewhere.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied because the item runs after this iteration has ended. The references
        // reach locals of the test, which live until the last drain.
        MainThreadQueue::Post([&, t, i] {
          if (!MainThreadQueue::IsMainThread()) ++offMain;
          seen[t].push_back(i);
        });
      }
    });
  }
  // Drain while they post: nothing is lost or run twice.
  size_t ran = 0;
  // These 50 drains may catch any share of the items. The drain after the join takes the rest, so
  // the sum must be exactly 6 * 500 = 3000.
  for (int i = 0; i < 50; ++i) ran += MainThreadQueue::Drain();
  for (auto& t : threads) t.join();
  ran += MainThreadQueue::Drain();
  EXPECT_EQ(ran, static_cast<size_t>(kThreads * kPerThread));
  EXPECT_EQ(offMain.load(), 0);
  for (auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(s[i], i);
  }
}

TEST_F(TaskThreadsTest, ItemsPostedWhileDrainingRunNextTime) {
  std::vector<std::string> order;
  MainThreadQueue::Post([&] {
    order.push_back("first");
    MainThreadQueue::Post([&] { order.push_back("posted inside"); });
  });
  // Placed between two good items to show that an exception is logged and does not stop the items
  // behind it.
  MainThreadQueue::Post([] { throw std::runtime_error("item failed"); });
  MainThreadQueue::Post([&] { order.push_back("second"); });
  MainThreadQueue::Post({});  // ignored
  LogCapture log;
  // Counts the first item, the throwing one and "second". The item posted from inside "first" is
  // left for the next drain, so one remains queued.
  EXPECT_EQ(MainThreadQueue::Drain(), 3u);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(log.Count("item failed", LogType::Error), 1);
  EXPECT_EQ(MainThreadQueue::Count(), 1u);
  EXPECT_EQ(MainThreadQueue::Drain(), 1u);
  EXPECT_EQ(order.back(), "posted inside");
}

// Turns cancellation into an ordinary result, so GetResult returns "canceled" instead of throwing.
// The coroutine keeps resumedOn as a reference, so the caller's variable must outlive the task.
Task<std::string> CancellableDelay(CancellationToken token, std::thread::id& resumedOn) {
  try {
    co_await Delay(10000, DelayType::DeltaTime, token);
  } catch (const OperationCanceledException&) {
    resumedOn = std::this_thread::get_id();
    co_return "canceled";
  }
  co_return "done";
}

TEST_F(TaskThreadsTest, CancelFromAWorkerEndsTheWaitOnTheMainThread) {
  CancellationTokenSource cts;
  auto linked = CancellationTokenSource::CreateLinkedTokenSource(cts.Token());
  std::thread::id resumedOn;
  auto task = CancellableDelay(cts.Token(), resumedOn);
  std::atomic<bool> callbackOnMain{false};
  auto reg = cts.Token().Register([&] { callbackOnMain = MainThreadQueue::IsMainThread(); });
  std::thread worker([cts]() mutable { cts.Cancel(); });
  worker.join();
  EXPECT_TRUE(cts.IsCancellationRequested());
  EXPECT_TRUE(linked.IsCancellationRequested());  // links follow at once, on the cancelling thread
  // Cancelling has set the flags, but the waiting coroutine and the registered callback stay
  // untouched until the frame point below.
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_FALSE(callbackOnMain.load());
  TaskScheduler::RunFramePoint();  // no game time passes: the cancellation alone ends the wait
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.GetResult(), "canceled");
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
  EXPECT_TRUE(callbackOnMain.load());
  EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

// A local of a suspended coroutine; its destructor records on which thread the coroutine frame is
// destroyed.
struct Flag {
  std::atomic<bool>& destroyedOnMain;
  ~Flag() { destroyedOnMain = MainThreadQueue::IsMainThread(); }
};

Task<void> AwaitsAbandoned(Task<int> work, std::atomic<bool>& destroyedOnMain) {
  Flag flag{destroyedOnMain};
  co_await work;
}

TEST_F(TaskThreadsTest, ASourceDroppedOnAWorkerFreesItsAwaitersOnTheMainThread) {
  std::atomic<bool> destroyedOnMain{false};
  // Held by pointer so that the worker can take over the source and destroy it at a definite
  // moment, without ever setting a result.
  auto tcs = std::make_unique<TaskCompletionSource<int>>();
  auto waiter = AwaitsAbandoned(tcs->Task(), destroyedOnMain);
  std::thread worker([source = std::move(tcs)]() mutable { source.reset(); });
  worker.join();
  // False here could also mean destruction on the worker. The true after the drain settles it,
  // since the flag is written once.
  EXPECT_FALSE(destroyedOnMain.load());
  EXPECT_EQ(MainThreadQueue::Drain(), 1u);
  EXPECT_TRUE(destroyedOnMain.load());
  // The handle outlives the coroutine frame and still reports an unfinished task.
  EXPECT_FALSE(waiter.IsCompleted());
}

TEST_F(TaskThreadsTest, ContinueWithFromAWorkerOnAFinishedTaskRunsOnTheMainThread) {
  auto done = Task<int>::FromResult(3);
  std::atomic<int> ranOnMain{0};
  std::thread worker([&] {
    done.ContinueWith([&](const Task<int>& t) {
      // The value is stored only on the main thread, so reading 3 at the end proves both the
      // thread and the result.
      if (MainThreadQueue::IsMainThread()) ranOnMain = t.GetResult();
    });
  });
  worker.join();
  EXPECT_EQ(ranOnMain.load(), 0);
  MainThreadQueue::Drain();
  EXPECT_EQ(ranOnMain.load(), 3);
}

}  // namespace
}  // namespace Engine
