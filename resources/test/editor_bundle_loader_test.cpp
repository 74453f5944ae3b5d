// The editor's stand-in work items: simulated waits, no files, no bundles.
#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/TimeoutController.h"
#include "queues/AsyncUniqueQueue.h"
#include "resources/EditorAssetLoader.h"
#include "resources/EditorBundleLoader.h"
#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {
namespace {

using LQP = LoadQueuePriority;

// Steps the frame driver and the queues by hand, without a game root, so each test decides when an
// item starts and how much time passes. Some tests go through a queue, others call an item's
// methods directly.
class EditorItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    ResMgr::Instance();
    // The tests count information lines such as "download bundle exist", which depend on this
    // switch. It is static, so TearDown turns it off again for the tests that follow.
    ResMgr::DoLogInfo = true;
  }
  void TearDown() override {
    ResMgr::DoLogInfo = false;
    Engine::FrameDriver::Reset();
  }
  static BundleRawInfo Raw(const std::string& name) { return BundleRawInfo(name, name, std::nullopt, false); }
  // One frame of `seconds`, the queue started first as the game root does.
  void Frame(Utility::AsyncQueue::IProcessQueue& queue, double seconds) {
    // Update starts the waiting items before time moves on. In the other order an item would start
    // after the frame's time had already passed, and the frame counts in the tests would shift.
    queue.Update();
    driver.Step(seconds);
  }

  Engine::FrameDriver driver;
  Engine::LogCapture log;
};

TEST_F(EditorItemsTest, AnAsyncBundleLoadEndsAfterTheDelayWithSuccessAndNoBundle) {
  Utility::AsyncQueue::AsyncUniqueQueue<EditorBundleLoader> queue;
  // std::any is the result type here because there is no bundle to name a type for.
  auto task = queue.Enqueue<std::any>(Raw("ui/main"), {}, LQP::Normal, true);
  Frame(queue, 0.01);  // starts here
  double elapsed = 0;
  // Checks at 0, 0.1 and so on up to about 0.9 seconds. The limit lies midway between two steps,
  // so rounding in the sum cannot add or drop a round.
  while (elapsed < 0.95) {
    EXPECT_FALSE(task.IsCompleted()) << elapsed;
    Frame(queue, 0.1);
    elapsed += 0.1;
  }
  // Allows a few extra frames, since the test fixes the delay from below and not the exact frame
  // in which the task completes.
  for (int i = 0; i < 3 && !task.IsCompleted(); ++i) Frame(queue, 0.1);
  ASSERT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_TRUE(task.GetResult().first);
  EXPECT_FALSE(task.GetResult().second.has_value()) << "no bundle is loaded";
}

TEST_F(EditorItemsTest, SynchronousAndTouchedBundleLoadsFinishAtOnce) {
  EditorBundleLoader sync;
  // A synchronous item does its work inside Init, so it is finished without a queue or a frame.
  sync.Init(Raw("a"), {}, LQP::Normal, false, typeid(std::any));
  EXPECT_EQ(sync.State(), QueueItemState::Finished);
  EXPECT_FALSE(sync.Bundle);

  EditorBundleLoader async;
  async.Init(Raw("b"), {}, LQP::Normal, true, typeid(std::any));
  EXPECT_EQ(async.State(), QueueItemState::InQueue);
  async.Touch(true, LQP::Normal);
  EXPECT_EQ(async.State(), QueueItemState::InQueue) << "an asynchronous touch changes nothing";
  // A synchronous touch ends the simulated wait at once, which is how a blocking request overtakes
  // a queued one.
  async.Touch(false, LQP::Normal);
  EXPECT_EQ(async.State(), QueueItemState::Finished);
  Engine::TimeoutController timeout;
  // Starting an item that a touch has already finished succeeds immediately and does not begin a
  // second wait.
  auto again = async.BeginProcess(timeout);
  ASSERT_TRUE(again.IsCompleted());
  EXPECT_TRUE(again.GetResult());
}

TEST_F(EditorItemsTest, DownloadsAtMaxFinishInsideTheRequestOthersOneFrameAfterTheyStart) {
  Utility::AsyncQueue::AsyncUniqueQueue<EditorBundleDownloader> queue;
  auto max = queue.Enqueue(Raw("dynamicres/big"), {}, LQP::Max, true);
  // Completed before the queue's first update: at Max priority the item does not wait for a start.
  ASSERT_TRUE(max.IsCompletedSuccessfully());
  EXPECT_TRUE(max.GetResult());
  // This line marks the immediate path. The Normal request below takes the waiting path, so its
  // count stays 0.
  EXPECT_EQ(log.Count("download bundle exist dynamicres/big"), 1);

  auto normal = queue.Enqueue(Raw("dynamicres/small"), {}, LQP::Normal, true);
  // Steps the clock without updating the queue, which shows that passing time alone does not start
  // an item.
  driver.Step(0.02);
  EXPECT_FALSE(normal.IsCompleted()) << "not started before the queue's update";
  Frame(queue, 0.02);  // starts, waits for the next frame
  EXPECT_FALSE(normal.IsCompleted());
  Frame(queue, 0.02);
  ASSERT_TRUE(normal.IsCompletedSuccessfully());
  EXPECT_TRUE(normal.GetResult());
  EXPECT_EQ(log.Count("download bundle exist dynamicres/small"), 0);
}

TEST_F(EditorItemsTest, DependencyItemsFinishWithoutLoadingAnything) {
  EditorDepBundleLoader async;
  // Filled in by hand instead of through Init, so BeginProcess can be called directly and its task
  // watched.
  async.BundleInfo = Raw("ui/dep");
  async.SetIsAsync(true);
  Engine::TimeoutController timeout;
  auto task = async.BeginProcess(timeout);
  EXPECT_FALSE(task.IsCompleted());
  for (int i = 0; i < 3 && !task.IsCompleted(); ++i) driver.Step(0.02);
  ASSERT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_TRUE(task.GetResult());

  EditorDepBundleLoader touched;
  touched.SetIsAsync(true);
  // This item has not been started. An asynchronous touch leaves it queued, and a synchronous one
  // finishes it without BeginProcess.
  touched.Touch(true, LQP::Normal);
  EXPECT_EQ(touched.State(), QueueItemState::InQueue);
  touched.Touch(false, LQP::Normal);
  EXPECT_EQ(touched.State(), QueueItemState::Finished);

  EditorDepBundleLoader sync;
  sync.SetIsAsync(false);
  auto now = sync.BeginProcess(timeout);
  ASSERT_TRUE(now.IsCompleted());
  EXPECT_TRUE(now.GetResult());
}

// Asset items read through the project reader: synchronously at once, asynchronously at the next
// frame point, and a synchronous request meeting a queued one reads at once.
TEST_F(EditorItemsTest, AssetItemsReadTheProjectAssetThroughTheReader) {
  // Each read is noted as name, type and an optional ":sub", for example texts/a:TextAsset. A null
  // type is written as ":all".
  std::vector<std::string> reads;
  auto text = std::make_shared<Engine::TextAsset>("hello");
  // The reader is static and captures locals of this test by reference. It must be cleared before
  // the test ends, or a later read would use destroyed objects; the assignment of nullptr below
  // does that.
  EditorAssetLoader::ProjectAssetReader = [&](const std::string& name, const Engine::AssetType* type, bool sub) {
    reads.push_back(name + (type ? ":" + type->Name() : ":all") + (sub ? ":sub" : ""));
    // The asset is handed over as its base class, Object, and a miss as an empty std::any.
    return name == "texts/a" ? std::any(std::shared_ptr<Engine::Object>(text)) : std::any();
  };
  const AssetRawInfo a("texts/a", nullptr, {}, false, &Engine::TextAsset::StaticType());
  EditorAssetLoader sync;
  sync.Init(a, {}, LQP::Normal, false, typeid(std::shared_ptr<Engine::TextAsset>));
  EXPECT_EQ(sync.State(), QueueItemState::Finished);
  // Converts the stored Object back to the requested type, so the comparison is with the very
  // object the reader returned.
  EXPECT_EQ(Utility::AsyncQueue::ResultAs<std::shared_ptr<Engine::TextAsset>>(sync.GetResult()), text);

  Utility::AsyncQueue::AsyncUniqueQueue<EditorAssetLoader> queue;
  auto later = queue.Enqueue<std::shared_ptr<Engine::TextAsset>>(a, {}, LQP::Normal, true);
  // The first frame starts the item and the second reaches the frame point at which it reads.
  Frame(queue, 0.02);
  Frame(queue, 0.02);
  ASSERT_TRUE(later.IsCompletedSuccessfully());
  EXPECT_EQ(later.GetResult().second, text);

  // The fourth argument asks for all assets. The reader then gets a null type and the sub flag,
  // although TextAsset is named here, hence texts/none:all:sub in the list below.
  const AssetRawInfo missing("texts/none", nullptr, {}, true, &Engine::TextAsset::StaticType());
  auto none = queue.Enqueue<Framework::ResAssets::LoadHelper::AssetArray>(missing, {}, LQP::Normal, true);
  // Same asset and result type as the queued request, so it meets that item and, being
  // synchronous, makes it read now.
  auto touched = queue.Enqueue<Framework::ResAssets::LoadHelper::AssetArray>(missing, {}, LQP::Normal, false);
  ASSERT_TRUE(touched.IsCompleted());  // read within the call
  EXPECT_FALSE(touched.GetResult().first);
  Frame(queue, 0.02);
  Frame(queue, 0.02);
  ASSERT_TRUE(none.IsCompleted());
  EXPECT_FALSE(none.GetResult().first);
  // The touched read ended the shared item: the queued request got its outcome without a second read.
  EXPECT_EQ(reads, (std::vector<std::string>{"texts/a:TextAsset", "texts/a:TextAsset", "texts/none:all:sub"}));

  // Without a reader a request ends in Error rather than waiting for ever.
  EditorAssetLoader::ProjectAssetReader = nullptr;
  auto unread = queue.Enqueue<std::shared_ptr<Engine::TextAsset>>(AssetRawInfo("texts/b", nullptr, {}, false,
                                                                              &Engine::TextAsset::StaticType()),
                                                                 {}, LQP::Normal, true);
  Frame(queue, 0.02);
  Frame(queue, 0.02);
  ASSERT_TRUE(unread.IsCompleted());
  EXPECT_FALSE(unread.GetResult().first);
}

}  // namespace
}  // namespace Halvorn::Framework::ResAssets::LoadHelper
