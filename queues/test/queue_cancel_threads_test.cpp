#include <gtest/gtest.h>

#include <thread>

#include "queues/AsyncUniqueQueue.h"
#include "queues/test/support/FakeItem.h"

namespace QueueTest {
namespace {

using CrossThreadTest = QueueFixtureOf<AsyncUniqueQueue<FakeItem>>;

// A token cancelled on another thread ends the request's wait on the main thread, at the next
// frame point; the shared item and its other requests go on.
TEST_F(CrossThreadTest, CancelFromAnotherThreadEndsTheWaitOnTheMainThread) {
  auto s = NewScript();
  Engine::CancellationTokenSource cts;
  auto canceled = Ask("x", s, LoadQueuePriority::Normal, true, cts.Token());
  auto kept = Ask("x", s, LoadQueuePriority::Normal);
  std::thread([&] { cts.Cancel(); }).join();
  EXPECT_FALSE(canceled.IsCompleted());  // nothing runs off the main thread
  Frame(queue);
  EXPECT_TRUE(canceled.IsCanceled());
  s->items[0]->Complete();
  Frame(queue);
  ASSERT_TRUE(kept.IsCompleted());
  EXPECT_TRUE(kept.GetResult().first);
}

// A cancellation posted from another thread that reaches the main thread after its request
// already ended finds nothing to do.
TEST_F(CrossThreadTest, LateCancellationOfAFinishedRequestIsHarmless) {
  auto s = NewScript();
  Engine::CancellationTokenSource cts;
  auto r = Ask("x", s, LoadQueuePriority::Normal, true, cts.Token());
  Frame(queue);
  s->items[0]->Complete();
  Frame(queue);
  ASSERT_TRUE(r.IsCompletedSuccessfully());
  std::thread([&] { cts.Cancel(); }).join();
  Frames(queue, 2);
  EXPECT_TRUE(r.GetResult().first);
}

}  // namespace
}  // namespace QueueTest
