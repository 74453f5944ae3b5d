// AssetBundleInfo on its own: device paths per load type and location, the stages and their
// queue work, the count and the deadline, unloading, and the handles made from a record.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "platform/engine/Time.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn {

// Empty tag with no job but to select the AssetInfo specialisation below, so
// CreateAssetInfo<RecordProbe> builds the probe and no real asset type is involved.
struct RecordProbe {};
// A handle type standing in for an asset handle: it notes how the record registers it.
template <>
class AssetInfo<RecordProbe> : public ICachedAsset {
 public:
  // The parameters are what CreateAssetInfo passes on: asset name, record, load-all flag. The
  // probe takes a strong reference to the record, and the end of the unloading test relies on
  // that.
  AssetInfo(std::string name, std::shared_ptr<AssetBundleInfo> bundle, bool loadAll)
      : name(std::move(name)), bundle(std::move(bundle)), loadAll(loadAll) {}
  void AddToCache(ICachedAssetSource& source) override {
    added = &source;
    ++adds;
  }
  void DelFromCache(ICachedAssetSource& source) override {
    removed = &source;
    ++dels;
  }
  std::shared_ptr<Engine::GameObjectTemplate> GetGo() const override { return nullptr; }
  std::string name;
  std::shared_ptr<AssetBundleInfo> bundle;
  bool loadAll;
  // These pointers stay null until the matching call arrives, so a test can tell "not registered"
  // from "registered with the wrong source".
  ICachedAssetSource* added = nullptr;
  ICachedAssetSource* removed = nullptr;
  int adds = 0, dels = 0;
};

namespace BundleTest {
namespace {

using Engine::LogType;
using LQP = LoadQueuePriority;

// Tests records directly, without the cache in ResMgr. The project has two one-file bundles,
// texts/a and texts/b. The dynamicres folder is configured but holds no file, so dynamicres/far
// stands for an on-demand bundle that is not on the device.
class BundleRecordTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2},
      {"Dir": "Assets/BundleResources/dynamicres", "Strategy": 2}])");
    PutResource("texts/a.txt", "a");
    PutResource("texts/b.txt", "b");
    Pack();
  }
  // Builds a new record on every call, so two calls with one name give two records with separate
  // counts. The cancel token is taken at this moment from the current source. Passing nullptr as
  // owner gives a record that has neither a dependency stage nor a handle registry.
  std::shared_ptr<AssetBundleInfo> Make(const std::string& name, IAssetBundleSource* owner = &ResMgr::Instance()) {
    return std::make_shared<AssetBundleInfo>(name, name, ResMgr::cancelCts.Token(), owner);
  }
  int Traces(const std::string& text) const { return log.Count(text); }
};

TEST_F(BundleRecordTest, DevicePathFollowsTheLoadTypeAndWhereTheFileIs) {
  auto a = Make("texts/a");
  EXPECT_EQ(a->LoadType(), AssetBundleLoadType::Online);
  ASSERT_TRUE(a->DevicePath);
  EXPECT_NE(a->DevicePath->find("!/assets/Bundles/Android/texts/a"), std::string::npos);
  EXPECT_EQ(a->BundleInfo.DevicePath, a->DevicePath);
  EXPECT_EQ(a->BundleInfo.BundleName, "texts/a");
  EXPECT_FALSE(a->BundleInfo.IsDynamic);

  // A newer document copy wins while document files take precedence.
  TestSupport::WriteRaw(DocumentFile("texts/a"), Util::GetFileBytes(PackagedFile("texts/a")));
  // DevicePath is a stored value, so a file that appears later is not noticed until the path is
  // worked out again.
  a->UpdatePath();
  EXPECT_EQ(a->DevicePath, DocumentFile("texts/a"));
  // The document copy is still on disk here. Going back to the packaged path therefore shows that
  // the flag decides, not the presence of the file.
  KResourceModule::UseDocFiles = false;
  a->UpdatePath();
  EXPECT_NE(a->DevicePath->find("!/assets/"), std::string::npos);

  // On-demand bundles always point into the document folder, present or not.
  auto far = Make("dynamicres/far");
  EXPECT_EQ(far->DevicePath, DocumentFile("dynamicres/far"));
  EXPECT_TRUE(far->BundleInfo.IsDynamic);

  // An ordinary bundle found in neither place has an empty path, unlike the on-demand one above,
  // whose path may name an absent file.
  auto nowhere = Make("texts/none");
  EXPECT_FALSE(nowhere->DevicePath);
  auto editor = Make("texts/none");
  editor->SetLoadType(AssetBundleLoadType::BundleResource);
  EXPECT_FALSE(editor->DevicePath);

  // The name would climb out of the bundle folder, so the record gets no path at all. The error is
  // logged once, while the record is being made.
  auto escaping = Make("../../etc/passwd");
  EXPECT_FALSE(escaping->DevicePath);
  EXPECT_EQ(log.Count("bundle name ../../etc/passwd refused", LogType::Error), 1);

  // Setting a property to the value it has recomputes nothing.
  log.Clear();
  a->SetUseStreaming(false);
  // Reads the current value back, so the check holds whichever way the flag is set.
  a->SetIsReadDirect(a->isReadDirect());
  a->SetLoadType(AssetBundleLoadType::Online);
  EXPECT_EQ(Traces("Update Path texts/a"), 0);
  // The one real change in this group: the count goes from 0 to 1, so the setters compare before
  // they recompute.
  a->SetUseStreaming(true);
  EXPECT_EQ(Traces("Update Path texts/a"), 1);
}

TEST_F(BundleRecordTest, ALoadedRecordCountsWithoutQueueWork) {
  auto a = Make("texts/a");
  auto first = a->LoadBundle(false, false, LQP::Normal);
  // No pump runs in this test, so a synchronous load has to finish all its stages inside the call.
  ASSERT_TRUE(first.IsCompleted());
  ASSERT_TRUE(first.GetResult());
  log.Clear();
  // The first argument marks the reference as a dependency's. The stages are already finished, so
  // this load merely raises the count from 1 to 2 and hands back the same bundle.
  auto second = a->LoadBundle(true, false, LQP::Normal);
  ASSERT_TRUE(second.IsCompleted());
  EXPECT_EQ(second.GetResult(), first.GetResult());
  EXPECT_EQ(a->refCount, 2u);
  // Neither the line for a new queue item nor the one for touching an existing item may appear; a
  // finished stage does not go back to its queue.
  EXPECT_EQ(Traces("创建队列条目"), 0);
  EXPECT_EQ(Traces("touch队列条目"), 0);
  EXPECT_EQ(Traces("Retain Bundle Info texts/a 2"), 1);  // a dependency reference
}

TEST_F(BundleRecordTest, TwoAsyncLoadsShareTheWorkOfEachStage) {
  StartPump();
  auto a = Make("texts/a");
  auto one = a->LoadBundle(false, true, LQP::Normal);
  auto two = a->LoadBundle(false, true, LQP::High);
  // Both references are taken when the requests are made, before any stage has finished. The same
  // check after completion shows that finishing adds none.
  EXPECT_EQ(a->refCount, 2u);
  ASSERT_TRUE(FramesUntil([&] { return one.IsCompleted() && two.IsCompleted(); }));
  ASSERT_TRUE(one.GetResult());
  EXPECT_EQ(one.GetResult(), two.GetResult());
  EXPECT_EQ(a->refCount, 2u);
  EXPECT_EQ(Traces("Begin Process texts/a"), 1);  // one file load, in the raw queue
  // The second request has a higher priority and still joins the item the first one created.
  EXPECT_EQ(Traces("创建队列条目 (texts/a, std::shared_ptr<Engine::AssetBundle>)"), 1);
  EXPECT_EQ(LoadedCount("texts/a"), 1);
}

TEST_F(BundleRecordTest, StagesThatHaveNothingToDoMakeNoRequest) {
  // Not on demand: no download; no owner: no dependency stage.
  auto ownerless = Make("texts/a", nullptr);
  auto bundle = ownerless->LoadBundle(false, false, LQP::Normal);
  ASSERT_TRUE(bundle.IsCompleted());
  EXPECT_TRUE(bundle.GetResult());
  EXPECT_TRUE(ownerless->Loaded());
  EXPECT_EQ(Traces("DepBundleLoader"), 0);
  EXPECT_EQ(Traces("BundleDownloader"), 0);
  auto download = Make("texts/b")->DownloadBundleAsync(true, LQP::Normal);
  // Completes with no pump running: a bundle that is not on demand counts as downloaded already.
  ASSERT_TRUE(download.IsCompleted());
  EXPECT_TRUE(download.GetResult());
}

TEST_F(BundleRecordTest, AFailedStageKeepsTheReferenceAndTheNextLoadResumesThere) {
  auto b = Make("texts/b");
  const std::string file = PackagedFile("texts/b");
  // The content is kept so that the very same file can be put back for the retry.
  const std::string bytes = Util::GetFileBytes(file);
  std::filesystem::remove(file);
  auto failed = b->LoadBundle(false, false, LQP::Normal);
  ASSERT_TRUE(failed.IsCompleted());
  EXPECT_FALSE(failed.GetResult());
  // A failed load still owns its reference, so its caller has to release it like a successful one.
  EXPECT_EQ(b->refCount, 1u);
  // The stage flags record how far the load got. Download is done and the file load is not, so the
  // next load starts at the file.
  EXPECT_TRUE(b->DownloadFinish);
  EXPECT_FALSE(b->BundleLoadFinish);
  EXPECT_EQ(log.Count("load bundle texts/b failed", LogType::Error), 1);

  TestSupport::WriteRaw(file, bytes);
  b->UpdatePath();
  auto retried = b->LoadBundle(false, false, LQP::Normal);
  EXPECT_TRUE(retried.GetResult());
  EXPECT_TRUE(b->Loaded());
  // One reference from the failed load and one from the retry.
  EXPECT_EQ(b->refCount, 2u);
}

TEST_F(BundleRecordTest, UnloadingReleaseDropsTheBundleAndLaterLoadsYieldNone) {
  auto a = Make("texts/a");
  a->LoadBundle(false, false, LQP::Normal).GetResult();
  auto handle = a->CreateAssetInfo<Halvorn::RecordProbe>("assets/bundleresources/texts/a.txt", true);
  // Creating the handle lists it in the record and also registers it with the owner, which the
  // probe sees as its `added` source.
  EXPECT_EQ(a->CachedAsset.size(), 1u);
  EXPECT_EQ(handle->added, &ResMgr::Instance());
  EXPECT_EQ(handle->bundle, a);
  EXPECT_TRUE(handle->loadAll);

  auto ownerless = Make("texts/b", nullptr);
  auto free = ownerless->CreateAssetInfo<Halvorn::RecordProbe>("x", false);
  EXPECT_EQ(free->adds, 0);  // no registry without an owner

  a->Release(true);
  EXPECT_TRUE(a->Released());
  EXPECT_FALSE(a->ab);
  EXPECT_FALSE(a->Loaded());
  EXPECT_EQ(LoadedCount("texts/a"), 0);
  // Unloading takes the handle out of the owner's registry, although the handle itself is still
  // held by the test.
  EXPECT_EQ(handle->removed, &ResMgr::Instance());
  EXPECT_EQ(a->CachedAsset.size(), 1u);  // the list is kept
  EXPECT_EQ(a->refCount, 1u);            // unloading keeps the count

  auto later = a->LoadBundle(false, false, LQP::Normal);
  ASSERT_TRUE(later.IsCompleted());
  EXPECT_FALSE(later.GetResult());
  // A load on a released record yields no bundle but still counts, from 1 to 2, so it too needs a
  // matching release.
  EXPECT_EQ(a->refCount, 2u);

  // Clears the released mark. Without it this record would go on yielding no bundle.
  a->ResetState();
  EXPECT_FALSE(a->Released());
  EXPECT_TRUE(a->LoadBundle(false, false, LQP::Normal).GetResult());

  // The record does not keep its handles alive: a handle let go of is skipped, and a record and
  // its handle let go of by everyone are both freed.
  std::weak_ptr<AssetInfo<Halvorn::RecordProbe>> gone = handle;
  handle.reset();
  EXPECT_TRUE(gone.expired());
  a->UnloadBundle();
  // The handle holds its record strongly, and the record holds the handle weakly. A strong link in
  // both directions would form a cycle, and neither object would be freed.
  std::weak_ptr<AssetBundleInfo> record = ownerless;
  ownerless.reset();
  EXPECT_FALSE(record.expired());  // its handle still holds it
  free.reset();
  EXPECT_TRUE(record.expired());
}

TEST_F(BundleRecordTest, TheDeadlineMovesOnlyWithTouchAndAssetReleases) {
  StartPump();
  Frames(3);
  auto a = Make("texts/a");
  a->LoadBundle(false, false, LQP::Normal).GetResult();
  // The count runs 1 after the load, 2 here, then 1 and 0 by the two releases. None of these steps
  // sets a deadline, so UnloadAt is still 0.
  a->RetainDep();
  a->ReleaseDep();
  a->Release(false);
  EXPECT_EQ(a->refCount, 0u);
  EXPECT_EQ(a->UnloadAt, 0.f);
  EXPECT_TRUE(a->CanUnload(Engine::Time::time));  // untouched: collectable at count 0
  a->RetainAssetInfo();
  a->Touch();
  EXPECT_FLOAT_EQ(a->UnloadAt, Engine::Time::time + 30.f);
  EXPECT_FALSE(a->CanUnload(Engine::Time::time));
  // Moves the clock past the time of Touch, so the deadline checked next can come from the asset
  // release alone.
  Frames(2);
  a->ReleaseAssetInfo(1);
  EXPECT_FLOAT_EQ(a->UnloadAt, Engine::Time::time + 30.f);
  // The comparison is strict: at the deadline itself the record stays, and 0.1 seconds later it
  // may go.
  EXPECT_FALSE(a->CanUnload(a->UnloadAt));
  EXPECT_TRUE(a->CanUnload(a->UnloadAt + 0.1f));
  // A new reference blocks collection even after the deadline has passed.
  a->RetainAssetInfo();
  EXPECT_FALSE(a->CanUnload(a->UnloadAt + 0.1f));
}

TEST_F(BundleRecordTest, AllAssetLoadsLeaveTheCountAsItWas) {
  StartPump();
  auto a = Make("texts/a");
  // Starts from a count of 1, so a reference lost or left over by the load would show as 0 or 2.
  a->RetainAssetInfo();
  a->LoadAllAssets();
  EXPECT_EQ(a->refCount, 1u);
  ASSERT_TRUE(a->ab);
  EXPECT_TRUE(a->ab->Contains("assets/bundleresources/texts/a.txt"));
  auto b = Make("texts/b");
  auto all = b->LoadAllAssetsAsync();
  ASSERT_TRUE(FramesUntil([&] { return all.IsCompleted(); }));
  all.GetResult();
  EXPECT_EQ(b->refCount, 0u);
  EXPECT_TRUE(b->Loaded());
  // Loading all assets does not start the 30 second delay either; with count 0 and deadline 0 the
  // record can be collected at once.
  EXPECT_EQ(b->UnloadAt, 0.f);
  // Both lists are static and cover all records, so they are empty once nothing is in flight.
  EXPECT_EQ(AssetBundleInfo::GetDownloadingList(), "");
  EXPECT_EQ(AssetBundleInfo::GetLoadingList(), "");
}

TEST_F(BundleRecordTest, CancellationReachesTheWaitingLoad) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  StartPump();
  auto a = Make("texts/a");
  auto load = a->LoadBundle(false, true, LQP::Normal);
  log.Clear();
  ResMgr::CancelLoadTask();
  ASSERT_TRUE(FramesUntil([&] { return load.IsCompleted(); }));
  // Cancellation ends the task as canceled, whereas a failed stage completes it with an empty
  // result. Callers have to tell the two apart.
  EXPECT_TRUE(load.IsCanceled());
  EXPECT_FALSE(a->BundleLoadFinish);
  EXPECT_EQ(log.Count("已申请取消所有资源加载相关任务！"), 1);
  EXPECT_FALSE(ResMgr::cancelCts.IsCancellationRequested());  // a fresh source for what follows
}

}  // namespace
}  // namespace BundleTest
}  // namespace Halvorn
