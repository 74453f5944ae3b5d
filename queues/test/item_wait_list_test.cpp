/*
 * Checks when and in which order coroutines suspended in `ItemWaitList::WaitDone` come back. A
 * test starts waits that append their id to `order` when they resume, sets items to Finished by
 * hand, then calls `Point()` to advance the frame and run the scheduler's frame point. Finishing
 * an item resumes nothing by itself, while cancelling on the main thread ends a wait without a
 * frame point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "queues/ItemWaitList.h"
#include "queues/test/support/FakeItem.h"

namespace QueueTest {
namespace {

class ItemWaitListTest : public QueueFixture {
 protected:
  std::shared_ptr<FakeItem> Item() {
    items.push_back(std::make_shared<FakeItem>());
    return items.back();
  }
  static void Finish(FakeItem& item) { item.SetState(QueueItemState::Finished); }

  // Lives as a local in the coroutine frame, so it reports the end of the frame even when the body
  // never resumes.
  struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
  };

  Engine::Task<void> Wait(std::shared_ptr<FakeItem> item, int id, Engine::CancellationToken token = {},
                          bool* destroyed = nullptr) {
    // Gives `guard` a valid target when the caller passes none. It is declared first so that it
    // outlives `guard`, whose destructor writes to it.
    bool unused = false;
    Guard guard{destroyed ? destroyed : &unused};
    co_await list->WaitDone(*item, token);
    order.push_back(id);
  }

  // Waits for `first`, then, from inside the poll that resumed it, begins waiting for `second`.
  Engine::Task<void> WaitThenWait(std::shared_ptr<FakeItem> first, std::shared_ptr<FakeItem> second) {
    co_await list->WaitDone(*first, {});
    order.push_back(1);
    // Kept in the fixture because this coroutine ends right after the assignment, while the wait
    // it began is still pending.
    chained = Wait(second, 2);
  }

  void Point() {
    ++Engine::Time::frameCount;
    Engine::TaskScheduler::RunFramePoint();
  }

  std::shared_ptr<ItemWaitList> list = std::make_shared<ItemWaitList>();
  std::vector<std::shared_ptr<FakeItem>> items;
  std::vector<int> order;
  Engine::Task<void> chained;
};

TEST_F(ItemWaitListTest, ResumesAtTheFramePointAfterTheItemIsDoneInWaitingOrder) {
  auto a = Item(), b = Item();
  auto w1 = Wait(b, 1), w2 = Wait(a, 2), w3 = Wait(b, 3);
  Point();
  EXPECT_TRUE(order.empty());
  Finish(*b);
  Finish(*a);
  EXPECT_TRUE(order.empty());  // only at the frame point
  Point();
  // Order follows the start of the waits, not the finishing of the items: b finished before a,
  // which would otherwise give 1, 3, 2.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(w1.IsCompletedSuccessfully() && w2.IsCompletedSuccessfully() && w3.IsCompletedSuccessfully());
}

TEST_F(ItemWaitListTest, DoneItemDoesNotWaitAndADoneItemBeatsACancelledToken) {
  auto done = Item(), pending = Item();
  Finish(*done);
  Engine::CancellationTokenSource cts;
  cts.Cancel();
  auto w1 = Wait(done, 1, cts.Token());
  EXPECT_TRUE(w1.IsCompletedSuccessfully());
  auto w2 = Wait(pending, 2, cts.Token());
  // The cancelled token decides only here, where the item is still pending; the wait ends without
  // any call to `Point()`.
  EXPECT_TRUE(w2.IsCanceled());
  EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(ItemWaitListTest, CancelledWaitEndsAtOnceAndLeavesTheOthers) {
  auto item = Item();
  Engine::CancellationTokenSource cts;
  auto canceled = Wait(item, 1, cts.Token());
  auto kept = Wait(item, 2);
  cts.Cancel();
  EXPECT_TRUE(canceled.IsCanceled());
  EXPECT_FALSE(kept.IsCompleted());
  Finish(*item);
  Point();
  EXPECT_TRUE(kept.IsCompletedSuccessfully());
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(ItemWaitListTest, WaitBegunWhileOthersResumeIsTestedAtTheNextPoint) {
  auto first = Item(), second = Item();
  auto starter = WaitThenWait(first, second);
  Finish(*first);
  Point();
  EXPECT_EQ(order, (std::vector<int>{1}));
  Point();
  // `second` is still unfinished, so this point tests the chained wait and leaves it suspended.
  EXPECT_EQ(order, (std::vector<int>{1}));
  Finish(*second);
  Point();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(chained.IsCompletedSuccessfully());
}

TEST_F(ItemWaitListTest, DroppedSchedulerWaitsDestroyTheWaitingCoroutines) {
  auto item = Item();
  bool destroyed = false;
  Engine::CancellationTokenSource cts;
  auto w = Wait(item, 1, cts.Token(), &destroyed);
  Engine::TaskScheduler::Reset();
  EXPECT_TRUE(destroyed);
  cts.Cancel();  // the registration went with the coroutine
  EXPECT_TRUE(order.empty());

  auto again = Wait(item, 2);  // the list keeps working
  Finish(*item);
  Point();
  EXPECT_EQ(order, (std::vector<int>{2}));
}

}  // namespace
}  // namespace QueueTest
