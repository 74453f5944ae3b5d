/*
 * Steps the queue by hand and checks when scripted items start, which slots they hold and what
 * their requests return. Each test asks for items through a script, runs frames, ends items itself
 * and then reads how often each one began; a script lists its items in the order they were asked
 * for. Ending an item is not enough to see its effect on slot work: a frame must follow before the
 * freed slot is used and the waiting request completes. Work at Max priority is the exception, as
 * it starts and completes without a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "queues/AsyncQueue.h"
#include "queues/AsyncUniqueQueue.h"
#include "queues/test/support/FakeItem.h"

namespace QueueTest {
namespace {

using P = LoadQueuePriority;
using AsyncQueueTest = QueueFixtureOf<AsyncQueue<FakeItem>>;

// Eleven requests meet the default ten slots. The second frame shows that the limit counts running
// items, not starts per Update: with a per-Update limit the eleventh would have begun there.
TEST_F(AsyncQueueTest, StartsNothingBeforeUpdateThenAtMostTenAtOnce) {
  auto s = NewScript();
  std::vector<Request> r;
  for (int i = 0; i < 11; ++i) r.push_back(Ask(Numbered("n", i), s, P::Normal));
  EXPECT_EQ(Started(*s), 0);
  Frames(queue, 2);
  EXPECT_EQ(Started(*s), 10);
  EXPECT_EQ(s->items[10]->begins, 0);

  s->items[3]->Complete();
  EXPECT_EQ(s->items[10]->begins, 0);  // a freed slot is used at the next Update
  EXPECT_FALSE(r[3].IsCompleted());    // waiters see the outcome at the frame point
  // One frame does both jobs: item 10 takes the slot of item 3, and the request for item 3
  // completes. Request 4 is still open because its own item is running.
  Frame(queue);
  EXPECT_EQ(s->items[10]->begins, 1);
  ASSERT_TRUE(r[3].IsCompleted());
  EXPECT_TRUE(r[3].GetResult().first);
  EXPECT_FALSE(r[4].IsCompleted());
}

// The High request comes last but must start first. One slot is freed per frame, so each frame
// shows a single choice: items[2] (High), then items[0], then items[1] would be next.
TEST_F(AsyncQueueTest, HighStartsBeforeWaitingNormalWork) {
  auto busy = NewScript(), waiting = NewScript();
  auto r = FillSlots(busy);
  auto n1 = Ask("normal1", waiting, P::Normal);
  auto n2 = Ask("normal2", waiting, P::Normal);
  auto h = Ask("high", waiting, P::High);
  Frame(queue);
  EXPECT_EQ(Started(*waiting), 0);

  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(waiting->items[2]->begins, 1);
  EXPECT_EQ(waiting->items[0]->begins + waiting->items[1]->begins, 0);
  busy->items[1]->Complete();
  Frame(queue);
  EXPECT_EQ(waiting->items[0]->begins, 1);  // then Normal, first in first out
  EXPECT_EQ(waiting->items[1]->begins, 0);
}

// The priority is a plain int so that cases can hold numbers outside the enum.
struct LaneCase {
  int priority;
  bool lowLane;
};

class AsyncQueueLaneTest : public AsyncQueueTest, public ::testing::WithParamInterface<LaneCase> {};

// One running Normal item leaves main slots free but closes the low lane. An item that starts in
// the first frame therefore came through the main slots, and one that waits until the busy item
// ends came through the low lane.
TEST_P(AsyncQueueLaneTest, PriorityPicksTheLane) {
  auto busy = NewScript(), s = NewScript();
  auto r = FillSlots(busy, 1);
  auto request = Ask("x", s, static_cast<LoadQueuePriority>(GetParam().priority));
  Frame(queue);
  EXPECT_EQ(Started(*s), GetParam().lowLane ? 0 : 1);
  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(Started(*s), 1);
}

// 7 is larger than Max and still lands in the low lane with 0 and -1: out-of-range values are not
// ranked by size.
INSTANTIATE_TEST_SUITE_P(Values, AsyncQueueLaneTest,
                         ::testing::Values(LaneCase{0, true}, LaneCase{7, true}, LaneCase{-1, true},
                                           LaneCase{1, false}, LaneCase{2, false}));

// The rule works in one direction only. Normal work starts while a Low item runs, but the next Low
// item needs an empty main side. low1 ends first, so from then on only the running Normal item can
// be what holds low2 back.
TEST_F(AsyncQueueTest, LowLaneRunsOneAtATimeOnlyWhileNoMainWorkRuns) {
  auto low = NewScript(), main = NewScript();
  auto l1 = Ask("low1", low, P::Low);
  auto l2 = Ask("low2", low, P::Low);
  Frame(queue);
  EXPECT_EQ(low->items[0]->begins, 1);
  EXPECT_EQ(low->items[1]->begins, 0);

  auto n = Ask("normal", main, P::Normal);
  Frame(queue);
  EXPECT_EQ(main->items[0]->begins, 1);  // main work may start beside a running Low item

  low->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(low->items[1]->begins, 0);  // the lane waits while Normal work runs
  main->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(low->items[1]->begins, 1);
}

// The Max item is still processing when the frame runs, so the Low item starts beside it. Max work
// must not be counted as main work, or a long Max load would block the lane.
TEST_F(AsyncQueueTest, LowLaneIsNotHeldBackByMaxWork) {
  auto s = NewScript();
  auto m = Ask("max", s, P::Max);
  EXPECT_TRUE(s->items[0]->IsProcessing());
  auto l = Ask("low", s, P::Low);
  Frame(queue);
  EXPECT_EQ(s->items[1]->begins, 1);
}

// With two low slots and three requests, the third item waits although no main work runs.
TEST_F(AsyncQueueTest, LowLaneSlotCountIsConfigurable) {
  auto s = NewScript();
  queue.SetMaxLowProcessCount(2);
  std::vector<Request> r;
  for (int i = 0; i < 3; ++i) r.push_back(Ask(Numbered("low", i), s, P::Low));
  Frame(queue);
  EXPECT_EQ(Started(*s), 2);
}

// Checks both ends of the slot count. Ten items fill the slots and a Max item runs beside them. If
// Max took a slot, ending one busy item would leave ten counted and "waiting" could not start.
// Once it has started, ten slots are in use again; if the end of the Max item gave one back, the
// count would fall to nine and "waiting2" would start.
TEST_F(AsyncQueueTest, MaxRunsInsideEnqueueOutsideTheSlotsAndLeavesTheCountersAlone) {
  auto busy = NewScript(), s = NewScript();
  auto r = FillSlots(busy);
  auto m = Ask("max", s, P::Max);
  EXPECT_EQ(s->items[0]->begins, 1);  // started inside the call, every slot taken
  auto w = Ask("waiting", s, P::Normal);

  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[1]->begins, 1);  // the running Max item holds no slot

  s->items[0]->Complete();
  ASSERT_TRUE(m.IsCompleted());  // Max work completes with its processing, no frame needed
  EXPECT_TRUE(m.GetResult().first);
  auto w2 = Ask("waiting2", s, P::Normal);
  Frame(queue);
  EXPECT_EQ(s->items[2]->begins, 0);  // and its end frees none
}

struct InitCase {
  bool succeed;
};
class AsyncQueueInitTest : public AsyncQueueTest, public ::testing::WithParamInterface<InitCase> {};

// An item can be finished as soon as it is created, for example from a cache. Its request then
// completes inside the call at any of the three priorities, and its result is delivered even when
// success is false.
TEST_P(AsyncQueueInitTest, ItemFinishedInInitIsNeverQueued) {
  auto s = NewScript();
  s->finishInInit = true;
  s->succeed = GetParam().succeed;
  s->result = std::string("ready");
  // With a single slot, one leaked by a finished item would keep "waiting" from starting below.
  queue.SetMaxProcessCount(1);
  for (auto p : {P::Normal, P::Max, P::Low}) {
    auto r = Ask("done", s, p);
    ASSERT_TRUE(r.IsCompleted());
    EXPECT_EQ(r.GetResult().first, GetParam().succeed);
    EXPECT_EQ(std::any_cast<std::string>(r.GetResult().second), "ready");
  }
  auto other = NewScript();
  auto w = Ask("waiting", other, P::Normal);
  Frame(queue);
  EXPECT_EQ(other->items[0]->begins, 1);  // no slot was taken
  for (auto& item : s->items) EXPECT_EQ(item->begins, 0);
  EXPECT_EQ(TraceCount("完成创建队列条目 done " + QueueLog::Text(GetParam().succeed)), 3);
  // A finished item left in a FIFO would be dropped with this trace at the next frame, so a count
  // of zero shows that none was pushed.
  EXPECT_EQ(TraceCount("Item isDown"), 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AsyncQueueInitTest, ::testing::Values(InitCase{true}, InitCase{false}));

// An item can end without success and without an exception. The request still completes normally,
// with the failure in the first half of its result.
TEST_F(AsyncQueueTest, FailedItemGivesSuccessFalse) {
  auto s = NewScript();
  auto r = Ask("bad", s, P::Normal);
  Frame(queue);
  s->items[0]->Complete(false);
  Frame(queue);
  ASSERT_TRUE(r.IsCompleted());
  EXPECT_FALSE(r.GetResult().first);
}

// Ten items that throw on starting would use up all ten slots if each kept its slot until the next
// frame. The eleventh begins in the same frame, so a slot is given back as soon as its item
// throws.
TEST_F(AsyncQueueTest, ThrowingItemsDoNotStallTheQueue) {
  std::vector<std::exception_ptr> unobserved;
  // Collects exceptions from tasks that nobody observed. It must stay empty, since the queue has
  // already logged each failure and turned it into success false.
  Engine::TaskScheduler::SetUnobservedExceptionSink([&](std::exception_ptr e) { unobserved.push_back(e); });
  auto bad = NewScript(), good = NewScript();
  bad->throwInBegin = true;
  std::vector<Request> r;
  for (int i = 0; i < 10; ++i) r.push_back(Ask(Numbered("bad", i), bad, P::Normal));
  auto g = Ask("good", good, P::Normal);
  Frame(queue);
  EXPECT_EQ(good->items[0]->begins, 1);  // each thrower gave its slot back at once
  for (auto& item : bad->items) EXPECT_EQ(item->State(), QueueItemState::Error);
  for (auto& request : r) {
    ASSERT_TRUE(request.IsCompleted());
    EXPECT_FALSE(request.GetResult().first);
  }
  ASSERT_EQ(errors.size(), 10u);
  EXPECT_NE(errors[0].find("broken bad0"), std::string::npos);
  EXPECT_TRUE(unobserved.empty());  // reported once, by the queue
}

// One slot puts the three items in a row, so each start proves that the failure before it gave the
// slot back. The state turns to Error at once, while the next start and the waiting requests need
// a frame.
TEST_F(AsyncQueueTest, FailureAfterAWaitMarksErrorAndFreesTheSlot) {
  auto s = NewScript(), next = NewScript();
  queue.SetMaxProcessCount(1);
  auto thrown = Ask("thrown", s, P::Normal);
  auto canceled = Ask("canceled", s, P::Normal);
  auto after = Ask("after", next, P::Normal);
  Frame(queue);
  s->items[0]->Throw();
  EXPECT_EQ(s->items[0]->State(), QueueItemState::Error);
  Frame(queue);
  EXPECT_EQ(s->items[1]->begins, 1);
  s->items[1]->Cancel();
  EXPECT_EQ(s->items[1]->State(), QueueItemState::Error);
  Frame(queue);
  EXPECT_EQ(next->items[0]->begins, 1);
  EXPECT_FALSE(thrown.GetResult().first);
  // A cancellation inside the item reaches the request as success false, not as a cancelled task;
  // GetResult returns here instead of throwing.
  EXPECT_FALSE(canceled.GetResult().first);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("lost thrown"), std::string::npos);
  ASSERT_EQ(warnings.size(), 1u);  // a cancellation is a warning, not an error
  EXPECT_NE(warnings[0].find("canceled"), std::string::npos);
}

// Max work differs from slot work here: the exception is logged and also passed on, so the request
// is faulted and GetResult throws. Callers that use Max must be ready for that.
TEST_F(AsyncQueueTest, MaxProcessingExceptionReachesTheCaller) {
  auto s = NewScript();
  s->throwInBegin = true;
  auto m = Ask("max", s, P::Max);
  ASSERT_TRUE(m.IsFaulted());
  EXPECT_THROW(m.GetResult(), std::runtime_error);
  EXPECT_EQ(s->items[0]->State(), QueueItemState::Error);
  EXPECT_EQ(errors.size(), 1u);
}

// The token belongs to the wait, not to the item. With one slot the order is first, canceled,
// kept: the cancelled request ends at once, but its item keeps its place and must finish before
// "kept" can start.
TEST_F(AsyncQueueTest, CancelledWaiterDoesNotHurtTheOthers) {
  auto s = NewScript();
  queue.SetMaxProcessCount(1);
  auto first = Ask("first", s, P::Normal);
  Frame(queue);
  Engine::CancellationTokenSource cts;
  auto canceled = Ask("canceled", s, P::Normal, true, cts.Token());
  auto kept = Ask("kept", s, P::Normal);
  cts.Cancel();
  EXPECT_TRUE(canceled.IsCanceled());
  EXPECT_FALSE(kept.IsCompleted());

  s->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[1]->begins, 1);  // the cancelled request's item is still processed
  s->items[1]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[2]->begins, 1);
  s->items[2]->Complete();
  Frame(queue);
  ASSERT_TRUE(kept.IsCompleted());
  EXPECT_TRUE(kept.GetResult().first);
  EXPECT_TRUE(first.GetResult().first);
}

// No frame runs: a token cancelled before the call ends the request inside it.
TEST_F(AsyncQueueTest, AlreadyCancelledTokenEndsTheWaitAtOnce) {
  auto s = NewScript();
  Engine::CancellationTokenSource cts;
  cts.Cancel();
  auto r = Ask("x", s, P::Normal, true, cts.Token());
  EXPECT_TRUE(r.IsCanceled());
}

// The item is completed while it still waits in its FIFO. The entry is not removed then; the queue
// finds it at its turn, sees that the item is done and skips it. The request still gets the
// successful outcome.
TEST_F(AsyncQueueTest, EntryOfAnItemDoneWhileWaitingIsDroppedAsStale) {
  auto s = NewScript();
  auto r = Ask("early", s, P::Normal);
  s->items[0]->Complete();
  Frame(queue);
  EXPECT_EQ(s->items[0]->begins, 0);
  EXPECT_EQ(TraceCount("Item isDown early Normal"), 1);
  EXPECT_TRUE(r.GetResult().first);
}

// With no main slots, Normal and High work waits for ever, yet the low lane opens: it looks at
// main work that runs, not at main work that waits.
TEST_F(AsyncQueueTest, NoMainSlotsMeansOnlyTheLowLaneRuns) {
  auto s = NewScript();
  queue.SetMaxProcessCount(0);
  auto n = Ask("normal", s, P::Normal);
  auto h = Ask("high", s, P::High);
  auto l = Ask("low", s, P::Low);
  Frames(queue, 3);
  EXPECT_EQ(s->items[0]->begins + s->items[1]->begins, 0);
  EXPECT_EQ(s->items[2]->begins, 1);
}

// Each running item borrows a cancel controller. Item a has ended before the frame that starts c,
// so c gets the controller of a, while b keeps its own.
TEST_F(AsyncQueueTest, ControllersArePooledLinkedToTheQueueSourceAndResetAfterUse) {
  Engine::CancellationTokenSource queueSource;
  queue.SetCancelToken(queueSource);
  auto s = NewScript();
  auto a = Ask("a", s, P::Normal);
  auto b = Ask("b", s, P::Normal);
  Frame(queue);
  auto* ca = s->items[0]->lentController;
  auto* cb = s->items[1]->lentController;
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(ca, cb);  // one per simultaneous processing

  // Armed but not fired when the item ends. If it survived the return to the pool, it could cancel
  // item c, which borrows the controller next.
  auto armed = ca->Timeout(100);
  s->items[0]->Complete();
  auto c = Ask("c", s, P::Normal);
  Frame(queue);
  EXPECT_EQ(s->items[2]->lentController, ca);  // reused
  Engine::Time::deltaTime = 1.f;
  Frames(queue, 2);
  EXPECT_FALSE(ca->Token().IsCancellationRequested());  // the armed time-out was reset
  EXPECT_FALSE(ca->IsTimeout());

  // The reused controller still follows the queue's source, so its reset must clear the time-out
  // and keep the link.
  queueSource.Cancel();
  EXPECT_TRUE(ca->Token().IsCancellationRequested());
  EXPECT_TRUE(cb->Token().IsCancellationRequested());
}

// OnDestroy empties the FIFOs but leaves the slot count as it is. Resetting the count would let
// ten new items start beside the ten that still run. A request whose entry was dropped gets no
// outcome, so here only its token can end the wait.
TEST_F(AsyncQueueTest, OnDestroyDropsWaitingWorkButNotRunningWorkOrTheCounters) {
  auto busy = NewScript(), s = NewScript();
  auto r = FillSlots(busy);
  Engine::CancellationTokenSource cts;
  auto dropped = Ask("dropped", s, P::Normal, true, cts.Token());
  queue.OnDestroy();

  auto fresh = Ask("fresh", s, P::Normal);
  Frame(queue);
  EXPECT_EQ(Started(*s), 0);  // the ten running items still hold their slots
  busy->items[0]->Complete();
  Frame(queue);
  EXPECT_TRUE(r[0].GetResult().first);
  EXPECT_EQ(s->items[0]->begins, 0);  // never started
  EXPECT_EQ(s->items[1]->begins, 1);
  EXPECT_FALSE(dropped.IsCompleted());  // waits until its token fires
  cts.Cancel();
  EXPECT_TRUE(dropped.IsCanceled());
}

// The queue is destroyed while its item is processing, so the running work must keep alive
// whatever it still needs.
TEST_F(AsyncQueueTest, WorkInFlightOutlivesItsQueue) {
  auto s = NewScript();
  Request r;
  {
    AsyncQueue<FakeItem> shortLived;
    r = shortLived.Enqueue<std::any>(Source("x", s), {}, P::Normal, true);
    Frame(shortLived);
  }
  s->items[0]->Complete();
  // Frame needs a queue and this one is gone, so the frame point that completes the request is run
  // directly.
  Engine::TaskScheduler::RunFramePoint();
  ASSERT_TRUE(r.IsCompleted());
  EXPECT_TRUE(r.GetResult().first);
}

// Two sibling types, so a cast from one to the other fails although both are engine objects.
struct Thing : Engine::Object {};
struct OtherThing : Engine::Object {};

// Items finish on creation, so each result can be read right after its call. The object is stored
// under its base type: asking for Thing finds it by a dynamic cast, OtherThing gives null and
// std::string gives an empty text. Success stays true in all three cases, so callers must check
// the value as well as the flag.
TEST_F(AsyncQueueTest, ResultReachesTheCallerAsTheRequestedTypeOrAsNull) {
  auto s = NewScript();
  s->finishInInit = true;
  auto thing = std::make_shared<Thing>();
  s->result = std::shared_ptr<Engine::Object>(thing);

  auto asThing = queue.Enqueue<std::shared_ptr<Thing>>(Source("t", s), {}, P::Normal, true);
  EXPECT_EQ(asThing.GetResult(), std::make_pair(true, thing));
  auto asOther = queue.Enqueue<std::shared_ptr<OtherThing>>(Source("t", s), {}, P::Normal, true);
  EXPECT_EQ(asOther.GetResult(), std::make_pair(true, std::shared_ptr<OtherThing>()));
  auto asText = queue.Enqueue<std::string>(Source("t", s), {}, P::Normal, true);
  EXPECT_EQ(asText.GetResult(), std::make_pair(true, std::string()));

  s->result = Engine::Ref<Engine::Object>(thing.get());
  auto asRef = queue.Enqueue<Engine::Ref<Thing>>(Source("t", s), {}, P::Normal, true);
  EXPECT_EQ(asRef.GetResult().second.Get(), thing.get());
  auto asOtherRef = queue.Enqueue<Engine::Ref<OtherThing>>(Source("t", s), {}, P::Normal, true);
  EXPECT_FALSE(asOtherRef.GetResult().second);

  // The item is told the type the caller asked for, not the type of the value it stores.
  EXPECT_EQ(s->items[0]->ResultType(), std::type_index(typeid(std::shared_ptr<Thing>)));
  EXPECT_EQ(s->items[2]->ResultType(), std::type_index(typeid(std::string)));
}

// This overload returns the success flag alone. The item sees std::any as the requested type,
// because no particular type was named.
TEST_F(AsyncQueueTest, SuccessOnlyFormAsksForAnyResult) {
  auto s = NewScript();
  auto ok = queue.Enqueue(Source("ok", s), {}, P::Normal, true);
  Frame(queue);
  s->items[0]->Complete(false);
  Frame(queue);
  ASSERT_TRUE(ok.IsCompleted());
  EXPECT_FALSE(ok.GetResult());
  EXPECT_EQ(s->items[0]->ResultType(), std::type_index(typeid(std::any)));
}

TEST_F(AsyncQueueTest, TracesNameThePathTheOutcomeAndTheItemType) {
  auto s = NewScript();
  s->result = std::string("payload");
  auto r = Ask("bundle/a", s, P::High);
  Frame(queue);
  s->items[0]->Complete();
  Frame(queue);
  auto type = QueueLog::TypeName(typeid(FakeItem));
  EXPECT_EQ(TraceCount("Begin Process bundle/a High " + type), 1);
  EXPECT_EQ(TraceCount("完成await队列条目 bundle/a True " + type + " Result payload"), 1);

  // The writer stays set and only the switch says no. It is asked again for each trace, so turning
  // it off takes effect at once. Max makes the item start inside the call, where a trace would
  // otherwise appear.
  QueueLog::BundleInfoOn = [] { return false; };
  auto quiet = Ask("quiet", s, P::Max);
  EXPECT_EQ(TraceCount("quiet"), 0);
}

}  // namespace
}  // namespace QueueTest

namespace QueueTest {
namespace {

// A subclass that queues work in the Max FIFO, which Update drains outside every limit.
class QueueWithMaxEntries : public AsyncQueue<FakeItem> {
 public:
  // Puts the item straight into the Max FIFO. Enqueue would start it inside the call and leave
  // nothing for Update to drain.
  std::shared_ptr<FakeItem> PushMax(const FakeSource& source) {
    auto item = CreateItem(source, {}, LoadQueuePriority::Max, true, typeid(std::any));
    core_->GetQueue(LoadQueuePriority::Max).push_back(item);
    return item;
  }
};

// Zero main slots rule out a normal start, so the Max entry can only have begun outside the limit.
// The Low item starts in the same frame, since running Max work does not close its lane.
TEST_F(QueueFixture, MaxFifoEntriesStartAtTheNextUpdateWithoutASlot) {
  QueueWithMaxEntries queue;
  queue.SetMaxProcessCount(0);
  auto s = NewScript();
  auto item = queue.PushMax(Source("m", s));
  auto low = queue.Enqueue<std::any>(Source("low", s), {}, LoadQueuePriority::Low, true);
  EXPECT_EQ(item->begins, 0);
  Frame(queue);
  EXPECT_EQ(item->begins, 1);
  EXPECT_EQ(s->items[1]->begins, 1);  // a running Max item holds back neither lane
}

}  // namespace
}  // namespace QueueTest

namespace QueueTest {
namespace {

// Priorities arrive as plain numbers, so these values are part of the contract. IsMax tests for
// equality: 4 is larger than Max but does not run at once.
TEST(LoadQueuePriorityTest, OnlyThreeIsMax) {
  for (int value : {0, 1, 2, 4, -1, 7}) EXPECT_FALSE(Extensions::IsMax(static_cast<LoadQueuePriority>(value))) << value;
  EXPECT_TRUE(Extensions::IsMax(static_cast<LoadQueuePriority>(3)));
  EXPECT_EQ(static_cast<int>(LoadQueuePriority::Low), 0);
  EXPECT_EQ(static_cast<int>(QueueItemState::Error), 3);
}

// The defaults are read before the setters run. All access goes through the interface, which must
// reach the same settings as the queue itself.
TEST(AsyncQueueSettingsTest, StartsWithTenMainSlotsOneLowSlotAndNoSource) {
  AsyncUniqueQueue<FakeItem> queue;
  IProcessQueue& q = queue;
  EXPECT_EQ(q.MaxProcessCount(), 10);
  EXPECT_EQ(q.MaxLowProcessCount(), 1);
  EXPECT_FALSE(q.CancelToken().has_value());
  Engine::CancellationTokenSource source;
  q.SetMaxProcessCount(40);
  q.SetMaxLowProcessCount(2);
  q.SetCancelToken(source);
  EXPECT_EQ(q.MaxProcessCount(), 40);
  EXPECT_EQ(q.MaxLowProcessCount(), 2);
  EXPECT_TRUE(q.CancelToken() == source);
}

}  // namespace
}  // namespace QueueTest
