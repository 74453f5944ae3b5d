/*
 * Checks how requests with the same path and result type share one item, mostly by counting the
 * items a script made: a second item means that the key differed or was gone. The first request
 * for a key creates the item, and the key goes when that request ends, whether by completion,
 * failure or cancellation. Later requests join the item through a Touch, except Max requests,
 * which start it if it waits or else wait for it. Raising a priority adds a second FIFO entry, so
 * entries can outnumber items and stale ones are skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "queues/AsyncUniqueQueue.h"
#include "queues/test/support/FakeItem.h"

namespace QueueTest {
namespace {

using P = LoadQueuePriority;

class AsyncUniqueQueueTest : public QueueFixtureOf<AsyncUniqueQueue<FakeItem>> {
 protected:
  // std::any is the default because Ask requests that type.
  std::string Key(const std::string& path, const std::type_info& type = typeid(std::any)) {
    return QueueLog::KeyText(path, type);
  }
};

// The second request creates nothing and sends the item one Touch. The item begins once, and both
// requests get its result in the same frame.
TEST_F(AsyncUniqueQueueTest, SamePathAndTypeShareOneItemAndOneResult) {
  auto s = NewScript();
  s->result = std::string("bytes");
  auto a = Ask("bundle", s, P::Normal);
  auto b = Ask("bundle", s, P::Normal);
  ASSERT_EQ(s->items.size(), 1u);
  EXPECT_EQ(TraceCount("touch队列条目 " + Key("bundle") + " False False"), 1);
  Frame(queue);
  s->items[0]->Complete();
  Frame(queue);
  for (auto* r : {&a, &b}) {
    ASSERT_TRUE(r->IsCompleted());
    EXPECT_TRUE(r->GetResult().first);
    EXPECT_EQ(std::any_cast<std::string>(r->GetResult().second), "bytes");
  }
  EXPECT_EQ(s->items[0]->begins, 1);
  ASSERT_EQ(s->items[0]->touches.size(), 1u);
  EXPECT_TRUE(s->items[0]->touches[0].isAsync);
}

// Four requests give three items: b differs from a by type, c differs by the case of one letter,
// and d joins a because the success-only form asks for std::any.
TEST_F(AsyncUniqueQueueTest, KeyIsThePathExactlyAndTheResultType) {
  auto s = NewScript();
  auto a = queue.Enqueue<std::any>(Source("Bundle", s), {}, P::Normal, true);
  auto b = queue.Enqueue<std::string>(Source("Bundle", s), {}, P::Normal, true);
  auto c = queue.Enqueue<std::any>(Source("bundle", s), {}, P::Normal, true);
  auto d = queue.Enqueue(Source("Bundle", s), {}, P::Normal, true);  // success only: any result
  ASSERT_EQ(s->items.size(), 3u);
  EXPECT_EQ(s->items[0]->touches.size(), 1u);
  EXPECT_EQ(s->items[1]->ResultType(), std::type_index(typeid(std::string)));
}

// After the raise the item stands in two FIFOs: behind "other" in Normal and alone in High. The
// High entry starts it, and the Normal entry must then be skipped or the item would begin twice.
TEST_F(AsyncUniqueQueueTest, RaisedPriorityRequeuesAndTheOldEntryIsDroppedAsStale) {
  auto busy = NewScript(), s = NewScript(), other = NewScript();
  auto r = FillSlots(busy);
  auto waitingNormal = Ask("other", other, P::Normal);
  auto first = Ask("raised", s, P::Normal);
  auto raise = Ask("raised", s, P::High);
  EXPECT_EQ(s->items[0]->Priority(), P::High);
  EXPECT_EQ(TraceCount("queue update priority " + Key("raised") + " Normal > High"), 1);

  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[0]->begins, 1);  // ahead of the Normal item that waited longer
  EXPECT_EQ(other->items[0]->begins, 0);
  // Two slots are freed: one for "other", and one so that the queue gets as far as the stale entry
  // behind it.
  busy->items[1]->Complete();
  busy->items[2]->Complete();
  Frame(queue);
  EXPECT_EQ(other->items[0]->begins, 1);
  EXPECT_EQ(TraceCount("Item isDown raised Normal"), 1);  // still processing from the High entry
  EXPECT_EQ(s->items[0]->begins, 1);
  s->items[0]->Complete();
  Frame(queue);
  EXPECT_TRUE(first.GetResult().first);
  EXPECT_TRUE(raise.GetResult().first);
}

// isAsync belongs to the later request; the first one uses the default.
struct NoRaiseCase {
  P first;
  P later;
  bool isAsync;
};

class AsyncUniqueQueueNoRaiseTest : public AsyncUniqueQueueTest, public ::testing::WithParamInterface<NoRaiseCase> {};

// Only an asynchronous request with a higher priority raises the item, so the synchronous High
// request in the first case changes nothing. The Touch still carries the later request's own
// priority, while the item keeps its first one.
TEST_P(AsyncUniqueQueueNoRaiseTest, PriorityStaysAndNothingIsRequeued) {
  auto s = NewScript();
  queue.SetMaxProcessCount(0);  // keep the item waiting
  auto a = Ask("x", s, GetParam().first);
  auto b = Ask("x", s, GetParam().later, GetParam().isAsync);
  EXPECT_EQ(s->items[0]->Priority(), GetParam().first);
  EXPECT_EQ(TraceCount("queue update priority"), 0);
  ASSERT_EQ(s->items[0]->touches.size(), 1u);
  EXPECT_EQ(s->items[0]->touches[0].isAsync, GetParam().isAsync);
  EXPECT_EQ(s->items[0]->touches[0].priority, GetParam().later);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsyncUniqueQueueNoRaiseTest,
                         ::testing::Values(NoRaiseCase{P::Normal, P::High, false}, NoRaiseCase{P::High, P::Normal, true},
                                           NoRaiseCase{P::Normal, P::Normal, true}, NoRaiseCase{P::Normal, P::Low, true}));

// A synchronous request cannot wait for a frame, so the item has to finish inside Touch. The
// earlier asynchronous request gets the same outcome one frame later, when the leftover FIFO entry
// is also dropped.
TEST_F(AsyncUniqueQueueTest, SynchronousRequestFinishesTheItemThroughTouch) {
  auto s = NewScript();
  s->syncTouchFinishes = true;
  s->result = std::string("now");
  auto async = Ask("x", s, P::Normal);
  auto sync = Ask("x", s, P::High, false);
  ASSERT_TRUE(sync.IsCompleted());  // inside the call
  EXPECT_TRUE(sync.GetResult().first);
  EXPECT_EQ(std::any_cast<std::string>(sync.GetResult().second), "now");
  EXPECT_EQ(s->items[0]->Priority(), P::Normal);
  Frame(queue);
  EXPECT_EQ(s->items[0]->begins, 0);  // its entry is stale now
  EXPECT_EQ(TraceCount("Item isDown x Normal"), 1);
  EXPECT_TRUE(async.GetResult().first);
}

// All slots are taken, so the item can only begin outside them. Its old Normal entry remains;
// freeing a slot lets the queue reach that entry, and begins must stay at 1.
TEST_F(AsyncUniqueQueueTest, MaxRequestRunsAQueuedItemAtOnce) {
  auto busy = NewScript(), s = NewScript();
  auto r = FillSlots(busy);
  auto waiting = Ask("x", s, P::Normal);
  auto max = Ask("x", s, P::Max);
  EXPECT_EQ(s->items[0]->begins, 1);
  EXPECT_EQ(s->items[0]->Priority(), P::Max);
  EXPECT_TRUE(s->items[0]->touches.empty());  // Max sends no Touch
  s->items[0]->Complete();
  ASSERT_TRUE(max.IsCompleted());
  EXPECT_TRUE(max.GetResult().first);
  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[0]->begins, 1);
  EXPECT_TRUE(waiting.GetResult().first);
}

// The item is already running in a slot, so Max has nothing to speed up and must not begin it
// again. This request completes at the frame point, unlike a Max request that started the
// processing itself.
TEST_F(AsyncUniqueQueueTest, MaxRequestForAProcessingItemWaitsAndStartsNothing) {
  auto s = NewScript();
  auto first = Ask("x", s, P::Normal);
  Frame(queue);
  auto max = Ask("x", s, P::Max);
  EXPECT_EQ(s->items[0]->begins, 1);
  EXPECT_FALSE(max.IsCompleted());
  s->items[0]->Complete();
  Frame(queue);
  ASSERT_TRUE(max.IsCompleted());
  EXPECT_TRUE(max.GetResult().first);
}

// The token ends only the wait of the Max request; the item runs on for the first one.
TEST_F(AsyncUniqueQueueTest, MaxJoinerWaitHonoursItsToken) {
  auto s = NewScript();
  auto first = Ask("x", s, P::Normal);
  Frame(queue);
  Engine::CancellationTokenSource cts;
  auto max = Ask("x", s, P::Max, true, cts.Token());
  cts.Cancel();
  EXPECT_TRUE(max.IsCanceled());
  s->items[0]->Complete();
  Frame(queue);
  EXPECT_TRUE(first.GetResult().first);
}

// No frame runs between Complete and the last request, so the key of Max work is gone as soon as
// its processing ends.
TEST_F(AsyncUniqueQueueTest, MaxFirstRequestHoldsItsKeyOnlyWhileProcessing) {
  auto s = NewScript();
  auto max = Ask("x", s, P::Max);
  auto joiner = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 1u);
  s->items[0]->Complete();
  ASSERT_TRUE(max.IsCompleted());
  auto after = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 2u);
}

// Both requests create an item: the first is finished before the second asks, and a key left
// behind would have handed out an old result.
TEST_F(AsyncUniqueQueueTest, ItemFinishedInInitLeavesNoKey) {
  auto s = NewScript();
  s->finishInInit = true;
  auto a = Ask("x", s, P::Normal, false);
  auto b = Ask("x", s, P::Normal, false);
  EXPECT_EQ(s->items.size(), 2u);
  EXPECT_TRUE(a.GetResult().first);
  EXPECT_EQ(TraceCount("创建队列条目 " + Key("x") + " Normal"), 2);
}

// The key goes with the first request, but its item stays queued for the sharer. A new request
// then creates a second item under the same key, and completing the old item must not complete the
// new request.
TEST_F(AsyncUniqueQueueTest, FirstRequestCancelledRemovesTheKeyAndSharersKeepWaiting) {
  auto s = NewScript();
  Engine::CancellationTokenSource cts;
  auto first = Ask("x", s, P::Normal, true, cts.Token());
  auto sharer = Ask("x", s, P::Normal);
  cts.Cancel();
  EXPECT_TRUE(first.IsCanceled());
  auto fresh = Ask("x", s, P::Normal);
  ASSERT_EQ(s->items.size(), 2u);  // the key was gone

  Frame(queue);
  s->items[0]->Complete();
  Frame(queue);
  ASSERT_TRUE(sharer.IsCompleted());
  EXPECT_TRUE(sharer.GetResult().first);
  EXPECT_FALSE(fresh.IsCompleted());
}

// The reverse case: a later request does not own the key, so cancelling it leaves both key and
// item for others to join.
TEST_F(AsyncUniqueQueueTest, LaterRequestCancelledLeavesTheItemAndTheKey) {
  auto s = NewScript();
  Engine::CancellationTokenSource cts;
  auto first = Ask("x", s, P::Normal);
  auto later = Ask("x", s, P::Normal, true, cts.Token());
  cts.Cancel();
  EXPECT_TRUE(later.IsCanceled());
  auto again = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 1u);
  Frame(queue);
  s->items[0]->Complete();
  Frame(queue);
  EXPECT_TRUE(first.GetResult().first);
  EXPECT_TRUE(again.GetResult().first);
}

// One exception is logged once and reaches all three requests as success false. That includes the
// Max joiner, because it did not start the processing. The key is gone afterwards, so a retry gets
// a fresh item instead of the failed one.
TEST_F(AsyncUniqueQueueTest, FailureReachesEverySharerAndRemovesTheKey) {
  auto s = NewScript();
  auto first = Ask("x", s, P::Normal);
  auto sharer = Ask("x", s, P::High);
  Frame(queue);
  auto maxJoiner = Ask("x", s, P::Max);
  s->items[0]->Throw();
  Frame(queue);
  for (auto* r : {&first, &sharer, &maxJoiner}) {
    ASSERT_TRUE(r->IsCompleted());
    EXPECT_FALSE(r->GetResult().first);
  }
  EXPECT_EQ(errors.size(), 1u);
  auto retry = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 2u);
}

// The exception leaves the key removed by the time the call returns, so a caller can retry at once
// without joining the broken item.
TEST_F(AsyncUniqueQueueTest, MaxFirstRequestThatThrowsRemovesItsKeyBeforeTheCallerSeesIt) {
  auto s = NewScript();
  s->throwInBegin = true;
  auto max = Ask("x", s, P::Max);
  ASSERT_TRUE(max.IsFaulted());
  s->throwInBegin = false;
  auto retry = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 2u);
}

// The old item runs on after OnDestroy while a new item takes the same key. When the old request
// ends, it may remove the key only if it still belongs to its own item; otherwise the joiner would
// create a third item.
TEST_F(AsyncUniqueQueueTest, OnDestroyForgetsKeysAndAnOldRequestKeepsTheNewKey) {
  auto s = NewScript();
  auto old = Ask("x", s, P::Normal);
  Frame(queue);
  queue.OnDestroy();
  auto renewed = Ask("x", s, P::Normal);  // a new item under the same key
  ASSERT_EQ(s->items.size(), 2u);
  s->items[0]->Complete();
  Frame(queue);
  EXPECT_TRUE(old.GetResult().first);
  auto joiner = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 2u);  // the old request's end did not remove the new key
  EXPECT_EQ(s->items[1]->touches.size(), 1u);
}

// A dropped scheduler wait ends waiting requests as a dropped coroutine would: their tasks never
// complete, whoever awaits them is destroyed, and the key goes with the first request.
TEST_F(AsyncUniqueQueueTest, DroppedSchedulerWaitsAbandonWaitingRequestsAndTheirKey) {
  auto s = NewScript();
  auto owner = Ask("x", s, P::Normal);
  auto joiner = Ask("x", s, P::Normal);
  bool awaiterGone = false;
  // The lambda captures nothing and takes its inputs as parameters, which the coroutine copies
  // into its own frame. The request never completes, so the guard's destructor can run only when
  // that frame is destroyed.
  auto awaiter = [](Engine::Task<IProcessQueue::ObjectResult> request, bool* gone) -> Engine::Task<void> {
    struct Guard {
      bool* gone;
      ~Guard() { *gone = true; }
    } guard{gone};
    co_await request;
  }(joiner, &awaiterGone);
  // Drops the pending waits without resuming them, which destroys the waiting coroutines.
  Engine::TaskScheduler::Reset();
  EXPECT_TRUE(awaiterGone);
  EXPECT_FALSE(owner.IsCompleted());
  EXPECT_FALSE(joiner.IsCompleted());
  auto again = Ask("x", s, P::Normal);
  EXPECT_EQ(s->items.size(), 2u);  // a new item: the key went with the dropped request
}

// A typed call and a success-only call through the base interface meet on one key, so both forms
// must lead to the sharing logic.
TEST_F(AsyncUniqueQueueTest, ThroughTheOwnersInterface) {
  auto s = NewScript();
  IProcessQueue& asOwner = queue;
  auto a = asOwner.Enqueue<std::any>(Source("x", s), {}, P::Normal, true);
  auto b = asOwner.Enqueue(Source("x", s), {}, P::Normal, true);
  EXPECT_EQ(s->items.size(), 1u);  // the owner's calls reach the sharing queue
}

}  // namespace
}  // namespace QueueTest
