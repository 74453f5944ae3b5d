// The bundle side of ResMgr on bundles packed by the real packer: the name lookup, the record
// cache, synchronous and asynchronous loads with their dependencies, releases and their counts,
// dependency cycles, on-demand bundles without a download source, and the completion hand-off.
#include <gtest/gtest.h>

#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::LogType;
using LQP = LoadQueuePriority;

// Drives bundle requests through the ResMgr singleton and checks the cached records behind them.
// MakeProject is called by the tests that need packed bundles and not by SetUp, so the completion
// test at the end runs without packing anything.
class BundleRequestTest : public BundleFixture {
 protected:
  // prefabs/hero -> ui/mats -> ui/icons; texts/* stand alone.
  void MakeProject() {
    // As the bundle names in the tests show, strategy 0 makes one bundle per folder (ui/icons,
    // ui/mats) and strategy 2 one per file (prefabs/hero, texts/a).
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
      {"Dir": "Assets/BundleResources/prefabs", "Strategy": 2},
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2},
      {"Dir": "Assets/BundleResources/dynamicres", "Strategy": 2}])");
    PutResource("ui/icons/sword.png", Png(4, 4, 0xff0000ffu));
    // The texture path in this material, and the $asset entry in the prefab below, are what give
    // the packer the dependency chain. Changing either path changes the counts the tests expect.
    PutResource("ui/mats/glow.mat", R"({"shader": "UI/Glow", "textures": {"_MainTex": "ui/icons/sword.png"}})");
    PutResource("prefabs/hero.prefab",
                R"({"name": "Hero", "components": [{"type": "Look", "fields": {"mat": {"$asset": "ui/mats/glow.mat"}}}]})");
    PutResource("texts/a.txt", "a");
    PutResource("texts/b.txt", "b");
    PutResource("dynamicres/far.txt", "far");
    Pack();
  }
};

TEST_F(BundleRequestTest, NameLookupWalksUpToTheNearestMappedFolder) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  // The request is put into lower case first. ui/icons/sword.png is not a mapped name, so the
  // lookup drops the last part and finds ui/icons.
  EXPECT_EQ(rm.GetBundleNameTuple("UI/Icons/Sword.PNG", false), ResMgr::BundleNameTuple("ui/icons", "ui/icons"));
  EXPECT_EQ(rm.GetBundleNameTuple("Prefabs/Hero", false),
            ResMgr::BundleNameTuple("prefabs/hero", "prefabs/hero"));
  // With true the text is looked up as a bundle's folder name. A miss then logs a different line
  // from a miss on an asset path, as the two cases below show.
  EXPECT_EQ(rm.GetBundleNameTuple("ui/icons", true), ResMgr::BundleNameTuple("ui/icons", "ui/icons"));
  // No parent of this path is mapped, so the walk ends with an empty tuple and one log line, which
  // shows the path in lower case.
  EXPECT_EQ(rm.GetBundleNameTuple("Nowhere/Deep/X.png", false), ResMgr::BundleNameTuple());
  EXPECT_EQ(log.Count("null bundle path nowhere/deep/x.png"), 1);
  EXPECT_EQ(rm.GetBundleNameTuple("no/such/bundle", true), ResMgr::BundleNameTuple());
  EXPECT_EQ(log.Count("null dirname path no/such/bundle"), 1);

  // One bundle, one record, named by the key the first request matched.
  auto first = rm.GetAssetBundleInfo("ui/icons/sword.png", false, false);
  auto second = rm.GetAssetBundleInfo("UI/ICONS", false, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->BundlePath.RelativePath, "ui/icons");
  EXPECT_EQ(first->bundleName, "ui/icons");
  // With true as the second argument a record that is not cached is not made: the call returns
  // null, logs one line and leaves the cache as it was.
  EXPECT_FALSE(rm.GetAssetBundleInfo("texts/a", true, false));
  EXPECT_EQ(log.Count("Bundle Info Null Path texts/a"), 1);
  EXPECT_FALSE(Record("texts/a"));
}

TEST_F(BundleRequestTest, SyncLoadOpensAtTheOffsetWithDependenciesAndCountsComeBack) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  auto hero = rm.LoadBundle("Prefabs/Hero", false, LQP::Normal);
  ASSERT_TRUE(hero);
  ASSERT_TRUE(hero->Loaded());
  EXPECT_EQ(hero->ab->bundleName(), "prefabs/hero");
  // The offset depends on the bundle name, so the record has to use the same name as the packed
  // bundle for the file to be opened at the right byte.
  EXPECT_EQ(hero->BundleInfo.BundleOffset, static_cast<uint64_t>(Util::Offset("prefabs/hero")));
  EXPECT_NE(hero->DevicePath->find("!/assets/Bundles/Android/prefabs/hero"), std::string::npos) << *hero->DevicePath;
  // Every dependency is open before the request returns; ui/icons is counted by hero's set and
  // by ui/mats's own set.
  ASSERT_TRUE(Record("ui/mats") && Record("ui/icons"));
  EXPECT_TRUE(Record("ui/mats")->Loaded());
  EXPECT_TRUE(Record("ui/icons")->Loaded());
  EXPECT_EQ(BundleCount("prefabs/hero"), 1u);
  EXPECT_EQ(BundleCount("ui/mats"), 1u);
  EXPECT_EQ(BundleCount("ui/icons"), 2u);
  // Two references to ui/icons, but one open bundle: the counts follow the users, not the number
  // of opens.
  EXPECT_EQ(LoadedCount("ui/icons"), 1);

  rm.ReleaseBundle("prefabs/hero", false);
  EXPECT_EQ(BundleCount("prefabs/hero"), 0u);
  EXPECT_EQ(BundleCount("ui/mats"), 1u);  // plain releases keep the dependencies
  // The count is already 0 and an unloading release does not lower it, so no underflow is logged.
  // The record leaves the cache and gives back its whole dependency set: ui/mats goes from 1 to 0
  // and ui/icons from 2 to 1.
  rm.ReleaseBundle("prefabs/hero", true);
  EXPECT_FALSE(Record("prefabs/hero"));
  // The local pointer keeps the old record alive after the cache has dropped it, so its final
  // state can still be read.
  EXPECT_TRUE(hero->Released());
  EXPECT_FALSE(hero->ab);
  EXPECT_EQ(LoadedCount("prefabs/hero"), 0);
  EXPECT_EQ(BundleCount("ui/mats"), 0u);
  EXPECT_EQ(BundleCount("ui/icons"), 1u);
  // Gives back the reference ui/mats held itself, which takes ui/icons from 1 to 0.
  rm.ReleaseBundle("ui/mats", true);
  EXPECT_EQ(BundleCount("ui/icons"), 0u);
  EXPECT_EQ(log.Count("Release Bundle Info Error", LogType::Error), 0);

  // A fresh record loads again.
  auto again = rm.LoadBundle("prefabs/hero", false, LQP::Normal);
  // Comparing addresses is reliable because `hero` still holds the old record, so its memory
  // cannot be reused for the new one.
  EXPECT_NE(again, hero);
  EXPECT_TRUE(again->Loaded());
  EXPECT_EQ(LoadedCount("prefabs/hero"), 1);
}

TEST_F(BundleRequestTest, AsyncLoadMovesOnlyWithTheGameRootsFrames) {
  MakeProject();
  auto task = ResMgr::Instance().LoadBundleAsync("prefabs/hero", false, LQP::Normal);
  Frames(5);
  EXPECT_FALSE(task.IsCompleted());  // nothing advances the queues yet
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return task.IsCompleted(); }));
  auto hero = task.GetResult();
  ASSERT_TRUE(hero);
  EXPECT_TRUE(hero->Loaded());
  // The counts match those of the synchronous load: one for the request, one for ui/mats, and two
  // for ui/icons.
  EXPECT_EQ(BundleCount("prefabs/hero"), 1u);
  EXPECT_EQ(BundleCount("ui/mats"), 1u);
  EXPECT_EQ(BundleCount("ui/icons"), 2u);
  EXPECT_EQ(LoadedCount("prefabs/hero"), 1);
  EXPECT_EQ(LoadedCount("ui/icons"), 1);
}

TEST_F(BundleRequestTest, SyncLoadOverAQueuedAsyncLoadReturnsAtOnceWithTheSameBundle) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  auto async = rm.LoadBundleAsync("prefabs/hero", false, LQP::Normal);
  auto sync = rm.LoadBundle("prefabs/hero", false, LQP::Normal);
  ASSERT_TRUE(sync && sync->Loaded());
  // The synchronous call finished the loading itself, but the earlier task completes later, once
  // the pump and the frames run.
  EXPECT_FALSE(async.IsCompleted());
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return async.IsCompleted(); }));
  EXPECT_EQ(async.GetResult(), sync);
  EXPECT_TRUE(sync->Loaded());
  // Two requests, two references, even though they shared one load.
  EXPECT_EQ(BundleCount("prefabs/hero"), 2u);
  EXPECT_EQ(LoadedCount("prefabs/hero"), 1);
  EXPECT_EQ(BundleCount("ui/icons"), 2u);  // the dependency set was taken once
}

// Unloaded while its asynchronous load runs, then asked for again: the new record joins the same
// shared file load, and the released record must not unload what the new one is given.
TEST_F(BundleRequestTest, ABundleUnloadedWhileItLoadsNeverTakesTheNewRecordsBundle) {
  // The loop repeats the whole case for both kinds of second request; each round packs again and
  // ends with a full reset.
  for (bool syncAgain : {false, true}) {
    SCOPED_TRACE(syncAgain ? "asked again synchronously" : "asked again asynchronously");
    MakeProject();
    auto& rm = ResMgr::Instance();
    StartPump();
    auto first = rm.LoadBundleAsync("texts/a", false, LQP::Normal);
    // One frame puts the load under way without finishing it. The assertion after it guards the
    // premise: if the load were already done, the test would no longer cover the overlap.
    Frames(1);
    ASSERT_FALSE(first.IsCompleted());
    // Drops the record from the cache while its file load is still running, so the next request
    // has to make a new one.
    rm.ReleaseBundle("texts/a", true);
    std::shared_ptr<AssetBundleInfo> again;
    std::shared_ptr<Engine::TextAsset> text;
    if (syncAgain) {
      again = rm.LoadBundle("texts/a", false, LQP::Normal);
      // Taken while the first load may still be open. If the released record unloaded the shared
      // bundle afterwards, this asset would show it in the checks below.
      text = rm.GetTextAsset("texts/a");
      ASSERT_TRUE(text);
    } else {
      auto second = rm.LoadBundleAsync("texts/a", false, LQP::Normal);
      ASSERT_TRUE(FramesUntil([&] { return first.IsCompleted() && second.IsCompleted(); }));
      again = second.GetResult();
    }
    ASSERT_TRUE(FramesUntil([&] { return first.IsCompleted(); }));
    // Leaves a few frames for anything the released record still does late, which is when a wrong
    // unload would happen.
    Frames(3);
    ASSERT_TRUE(first.GetResult());
    // The first task still returns its own, released record, so a caller must look at the record's
    // state and not just at completion.
    EXPECT_TRUE(first.GetResult()->Released());
    EXPECT_FALSE(first.GetResult()->ab) << "the released record delivers nothing";
    ASSERT_TRUE(again && again->Loaded());
    ASSERT_TRUE(again->ab);
    EXPECT_FALSE(again->ab->isUnloaded());
    EXPECT_EQ(LoadedCount("texts/a"), 1);
    if (text) {
      EXPECT_FALSE(text->IsDestroyed());
      EXPECT_EQ(text->text(), "a");
    }
    EXPECT_TRUE(rm.GetTextAsset("texts/a"));
    EXPECT_EQ(log.Count("asset load failed", LogType::Error), 0);
    // Unloading the live record still unloads the bundle.
    rm.ReleaseBundle("texts/a", true);
    EXPECT_EQ(LoadedCount("texts/a"), 0);
    // Clears the cached records so the second round does not find the first one's.
    ResMgr::DisposeAll();
    Frames(1);
  }
}

// A reset abandons the wait for an asynchronous open; the open finishing later unloads what it
// opened, so the bundle is loaded once after the next load, not twice.
TEST_F(BundleRequestTest, AnOpenFinishingAfterAResetUnloadsWhatItOpened) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  StartPump();
  auto first = rm.LoadBundleAsync("texts/b", false, LQP::Normal);
  Frames(1);
  ASSERT_FALSE(first.IsCompleted());
  ResMgr::DisposeAll();
  // Gives the abandoned open time to end, with nobody waiting for it. A bundle it left loaded
  // would show as 1 here and as 2 at the end.
  Frames(5);
  EXPECT_EQ(LoadedCount("texts/b"), 0);
  auto again = rm.LoadBundleAsync("texts/b", false, LQP::Normal);
  ASSERT_TRUE(FramesUntil([&] { return again.IsCompleted(); }));
  ASSERT_TRUE(again.GetResult() && again.GetResult()->Loaded());
  EXPECT_EQ(LoadedCount("texts/b"), 1);
}

TEST_F(BundleRequestTest, CountsNeverWrapAndUnknownReleasesMakeNoRecord) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  // A release looks a record up without making one, so releasing something that was not loaded
  // neither fills the cache nor logs a count error. The same holds for unloading and for unmapped
  // paths.
  rm.ReleaseBundle("ui/icons/sword.png", false);
  EXPECT_FALSE(Record("ui/icons"));
  EXPECT_EQ(log.Count("Release Bundle Info Error", LogType::Error), 0);
  rm.ReleaseBundle("ui/icons/sword.png", true);
  EXPECT_FALSE(Record("ui/icons"));
  rm.ReleaseBundle("nowhere/x", false);
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());

  auto a = rm.LoadBundle("texts/a", false, LQP::Normal);
  rm.ReleaseBundle("texts/a", false);
  // The count is unsigned, so taking 1 from 0 would wrap to a huge number. It stays at 0 instead
  // and the error reads 1>0: one asked for, none held.
  rm.ReleaseBundle("texts/a", false);
  EXPECT_EQ(a->refCount, 0u);
  EXPECT_EQ(log.Count("Release Bundle Info Error texts/a _refCount 1>0", LogType::Error), 1);
  a->ReleaseDep();
  EXPECT_EQ(a->refCount, 0u);
  // The text is the same as for the plain release above, so the running total becomes 2.
  EXPECT_EQ(log.Count("Release Bundle Info Error texts/a _refCount 1>0", LogType::Error), 2);

  a->RetainAssetInfo();
  a->RetainAssetInfo();
  Frames(3);
  // Three releases against two references: the count stops at 0, the error reads 3>2, and the
  // deadline is still set from the current time.
  a->ReleaseAssetInfo(3);
  EXPECT_EQ(a->refCount, 0u);
  EXPECT_FLOAT_EQ(a->UnloadAt, Engine::Time::time + 30.f);
  EXPECT_EQ(log.Count("Release Bundle Info Error texts/a _refCount 3>2", LogType::Error), 1);
}

TEST_F(BundleRequestTest, GetAssetBundleTakesAReferenceOnlyWhenItLoads) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  // With true the call merely looks: nothing is loaded and no record is made.
  EXPECT_FALSE(rm.GetAssetBundle("texts/a", true));
  EXPECT_FALSE(Record("texts/a"));
  auto bundle = rm.GetAssetBundle("texts/a");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleName(), "texts/a");
  EXPECT_EQ(BundleCount("texts/a"), 1u);
  // Asking again for a loaded bundle adds no reference, so the number of calls does not tell how
  // many releases are due.
  EXPECT_EQ(rm.GetAssetBundle("texts/a"), bundle);
  EXPECT_EQ(rm.GetAssetBundle("texts/a", true), bundle);
  EXPECT_EQ(BundleCount("texts/a"), 1u);
}

TEST_F(BundleRequestTest, DependencyQueriesAndLoadsOfABundleWithoutDependencies) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  EXPECT_TRUE(rm.HasBundleDependency("prefabs/hero"));
  EXPECT_TRUE(rm.HasBundleDependency("Prefabs/Hero"));
  EXPECT_FALSE(rm.HasBundleDependency("texts/a"));
  // Without dependencies the request succeeds at once and makes no record, not even for texts/a
  // itself.
  auto done = rm.LoadBundleDependency("texts/a", false, LQP::Normal);
  ASSERT_TRUE(done.IsCompleted());
  EXPECT_TRUE(done.GetResult());
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());

  // A bundle without dependencies finishes its dependency stage inside the request, even async.
  auto a = rm.GetAssetBundleInfo("texts/a", false, false);
  auto stage = a->DoLoadDepBundle(false, true, LQP::Normal);
  ASSERT_TRUE(stage.IsCompleted());
  EXPECT_TRUE(stage.GetResult());
  EXPECT_EQ(log.Count("Bundle 没有依赖 texts/a"), 1);

  // The manifest names a dependency that no bundle-name entry knows: the load reports failure.
  WriteManifest({{"texts/a", {"texts/zzz"}}});
  auto broken = rm.LoadBundle("texts/a", false, LQP::Normal);
  // The record is returned although the load failed, so callers have to check Loaded(), and the
  // reference it took is still owed.
  EXPECT_FALSE(broken->Loaded());
  EXPECT_EQ(log.Count("load dep bundle texts/a failed", LogType::Error), 1);
  EXPECT_EQ(broken->refCount, 1u);
}

TEST_F(BundleRequestTest, ADependencyCycleNeitherRecursesNorDeadlocks) {
  MakeProject();
  WriteManifest({{"texts/a", {"texts/b"}}, {"texts/b", {"texts/a"}}});
  auto& rm = ResMgr::Instance();
  // No pump runs, so this has to come back from the one call: texts/b needs texts/a, which is
  // itself still loading, and must not wait for it.
  auto a = rm.LoadBundle("texts/a", false, LQP::Normal);
  ASSERT_TRUE(a->Loaded());
  ASSERT_TRUE(Record("texts/b"));
  EXPECT_TRUE(Record("texts/b")->Loaded());
  EXPECT_EQ(BundleCount("texts/a"), 2u);  // the request and b's dependency reference
  EXPECT_EQ(BundleCount("texts/b"), 1u);
  // Unloading texts/a gives back its reference on texts/b, from 1 to 0. Its record has left the
  // cache by the time texts/b is unloaded.
  rm.ReleaseBundle("texts/a", true);
  EXPECT_EQ(BundleCount("texts/b"), 0u);
  rm.ReleaseBundle("texts/b", true);

  StartPump();
  // The same cycle entered from the other side, across frames, so the expected counts are
  // mirrored: texts/b has 2 and texts/a has 1.
  auto async = rm.LoadBundleAsync("texts/b", false, LQP::Normal);
  ASSERT_TRUE(FramesUntil([&] { return async.IsCompleted(); }));
  EXPECT_TRUE(async.GetResult()->Loaded());
  EXPECT_TRUE(Record("texts/a")->Loaded());
  EXPECT_EQ(BundleCount("texts/b"), 2u);
  EXPECT_EQ(BundleCount("texts/a"), 1u);
}

TEST_F(BundleRequestTest, ARecordReleasedDuringItsDependencyStageGivesTheReferencesBack) {
  MakeProject();
  StartPump();
  auto& rm = ResMgr::Instance();
  auto task = rm.LoadBundleAsync("prefabs/hero", false, LQP::Normal);
  // Waits for the dependency stage by its own flag instead of a fixed number of frames, so the
  // release below falls inside that stage.
  ASSERT_TRUE(FramesUntil([&] {
    auto hero = Record("prefabs/hero");
    return hero && hero->DependencyStageRunning();
  }));
  // The pointer has to be taken before the release, because the record cannot be found in the
  // cache afterwards.
  auto hero = Record("prefabs/hero");
  rm.ReleaseBundle("prefabs/hero", true);
  ASSERT_TRUE(FramesUntil([&] { return task.IsCompleted(); }));
  EXPECT_EQ(task.GetResult(), hero);
  EXPECT_FALSE(hero->ab);
  // The stage is not marked finished on a released record; the references it had taken are handed
  // back, so ui/mats drops to 0.
  EXPECT_FALSE(hero->DepLoadFinish);
  EXPECT_EQ(LoadedCount("prefabs/hero"), 0);
  EXPECT_EQ(BundleCount("ui/mats"), 0u);
  EXPECT_EQ(BundleCount("ui/icons"), 1u);  // ui/mats's own set stays with ui/mats
}

TEST_F(BundleRequestTest, OnDemandBundlesWithoutADownloadSourceFailWithTheReferenceKept) {
  MakeProject();
  auto& rm = ResMgr::Instance();
  StartPump();
  auto task = rm.LoadBundleAsync("dynamicres/far", false, LQP::Normal);
  ASSERT_TRUE(task.IsCompleted());  // no list: the download fails inside the request
  auto far = task.GetResult();
  ASSERT_TRUE(far);
  EXPECT_FALSE(far->Loaded());
  EXPECT_EQ(far->refCount, 1u);
  EXPECT_EQ(*far->DevicePath, DocumentFile("dynamicres/far"));
  EXPECT_EQ(log.Count("download dynamicres/far failed", LogType::Error), 1);

  // On-demand bundles refuse synchronous loading, with an error saying they need the asynchronous
  // call. The refused request still returns the record and counts, from 1 to 2.
  auto sync = rm.LoadBundle("dynamicres/far", false, LQP::Normal);
  EXPECT_EQ(sync, far);
  EXPECT_EQ(far->refCount, 2u);
  EXPECT_EQ(log.Count("动态资源只能使用异步接口dynamicres/far\n ", LogType::Error), 1);

  auto plain = rm.DownloadBundleAsync("texts/a", LQP::Normal);
  ASSERT_TRUE(plain.IsCompleted());
  // An ordinary bundle has nothing to download, so the request succeeds at once.
  EXPECT_TRUE(plain.GetResult());
  EXPECT_EQ(BundleCount("texts/a"), 0u);  // downloads take no reference
  // The path starts in the on-demand folder but climbs out of it with "..", so it is refused
  // inside the call with a false result.
  auto refused = rm.DownloadDynamicFile("dynamicres/../../escape", LQP::Normal);
  ASSERT_TRUE(refused.IsCompleted());
  EXPECT_FALSE(refused.GetResult());
  EXPECT_EQ(log.Count("DownloadDynamicFile: refused path", LogType::Error), 1);
}

TEST_F(BundleRequestTest, CompletionsRunTwoPerFrameAndAFailureCounts) {
  std::vector<int> ran;
  ResMgr::EnqueueDownloadCompletion(nullptr);
  for (int i = 0; i < 5; ++i)
    ResMgr::EnqueueDownloadCompletion([&ran, i] {
      // The index is noted before the throw, so the failing action shows up in `ran` as well.
      ran.push_back(i);
      if (i == 1) throw std::runtime_error("boom");
    });
  EXPECT_EQ(ResMgr::PendingDownloadCompletions(), 5u);  // the empty action was ignored
  // Runs actions 0 and 1. Action 1 throws, which is logged and still uses up one of the two
  // places, so action 2 waits for the next call.
  ResMgr::ProcessDownloadCompletions();
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  EXPECT_EQ(log.Count("ProcessDownloadCompletions: boom", LogType::Error), 1);
  ResMgr::ProcessDownloadCompletions();
  EXPECT_EQ(ran.size(), 4u);
  // Runs the one action left, 4; the call after it finds an empty queue and does nothing.
  ResMgr::ProcessDownloadCompletions();
  ResMgr::ProcessDownloadCompletions();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace Halvorn::BundleTest
