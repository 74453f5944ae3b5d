// ResMgr's housekeeping on packed bundles: the collection of idle bundles under scaled time, the
// reset and what a request rebuilds after it, the manifest's one fallback to the packaged files,
// the start-up preload of the UI bundles and the packing-rule snapshot.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"
#include "resources/ResMgrAssets.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::LogType;
using Engine::TextAsset;
using LQP = LoadQueuePriority;

// Runs its tests on real packed bundles, whose names follow from the rules written in SetUp:
// strategy 2 puts each text into a bundle of its own, such as texts/t0, and strategy 1 makes one
// bundle per sub-folder, such as ui/main_fui.
class BundleCollectionTest : public BundleFixture {
 protected:
  // The base fixture comes first, then the rules and resources, and Pack last, because the bundles
  // are built from what has been put in place by then.
  void SetUp() override {
    BundleFixture::SetUp();
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2},
      {"Dir": "Assets/BundleResources/ui", "Strategy": 1},
      {"Dir": "Assets/BundleResources/prefabs", "Strategy": 2}])");
    // Twelve texts are two more than one collection pass takes, so a full pass leaves a remainder
    // that can be counted.
    for (int i = 0; i < 12; ++i) PutResource("texts/t" + std::to_string(i) + ".txt", "text " + std::to_string(i));
    PutResource("ui/main_fui/panel.txt", "panel");
    PutResource("ui/bag_fui/panel.txt", "bag");
    PutResource("ui/loading_atlas/bar.png", Png(2, 2, 0xffu));
    PutResource("ui/plain/x.txt", "x");
    // The icon field points into ui/plain, a different bundle, which makes ui/plain a dependency
    // of prefabs/hero.
    PutResource("prefabs/hero.prefab", R"({"name": "Hero", "components": [{"type": "Looks",
                                           "fields": {"icon": {"$asset": "ui/plain/x.txt"}}}]})");
    Pack();
  }
  // Both statics outlive the test. A time scale left at 0 would stop the clock for the next test,
  // and the clean-up callback captures a local of the test body by reference, so it has to go
  // before the base fixture tears down.
  void TearDown() override {
    Engine::Time::timeScale = 1.f;
    ResMgr::CleanHotUpdateStatus = nullptr;
    BundleFixture::TearDown();
  }
  // Resource path without its extension. Under strategy 2 the same string is also the bundle name,
  // which is why the tests pass it to Record and LoadedCount as well.
  static std::string Text(int i) { return "texts/t" + std::to_string(i); }
  // Every text asset got and given back: twelve records with no references.
  void GetAndReleaseAll() {
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // statement.
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(ResMgr::Instance().GetTextAsset(Text(i)));
      ResMgr::Instance().ReleaseTextAsset(Text(i), 1);
    }
  }
  // Counts records that still exist, whether or not anything references them; each comparison adds
  // 0 or 1.
  size_t LiveTexts() const {
    size_t n = 0;
    for (int i = 0; i < 12; ++i) n += Record(Text(i)) != nullptr;
    return n;
  }
};

// Follows twelve idle records through the passes: none go before the deadline, then ten, then the
// last two.
TEST_F(BundleCollectionTest, IdleBundlesGoTenAPassOnceTheirDeadlineIsPast) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  GetAndReleaseAll();
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 12u);  // the deadline lies 30 s ahead
  Frames(299);                  // 29.9 s
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 12u);
  // Makes 301 frames of 0.1 s since the release, 30.1 s in all, so the deadline is clearly behind
  // the clock and not level with it.
  Frames(2);
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 2u);
  EXPECT_EQ(LoadedCount(Text(0)) + LoadedCount(Text(11)) <= 2, true);
  // No frame runs between the two passes, so the limit of ten belongs to the call and not to the
  // frame: 12 - 10 = 2, then 0.
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 0u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(LoadedCount(Text(i)), 0) << i;
  // The handles went with their records.
  EXPECT_FALSE(ResMgr::GetAssetInfoFromCache<TextAsset>(Text(3)));
  EXPECT_EQ(log.Count("GCBundle: unloaded texts/t"), 12);
}

// Covers the two reasons to keep a bundle. Text 0 is released and has its deadline moved onto the
// clock; text 1 is never released.
TEST_F(BundleCollectionTest, ADeadlineEqualToTheClockOrAReferenceKeepsTheBundle) {
  ASSERT_TRUE(ResMgr::Instance().GetTextAsset(Text(0)));
  ASSERT_TRUE(ResMgr::Instance().GetTextAsset(Text(1)));
  ResMgr::Instance().ReleaseTextAsset(Text(0), 1);
  Frames(400);
  // After 400 frames, 40 s, the deadline set by the release is long past, so it is overwritten
  // with the current time to get exact equality. One more frame puts the clock 0.1 s beyond it and
  // the record goes.
  Record(Text(0))->UnloadAt = Engine::Time::time;
  ResMgr::Instance().GCBundle();
  EXPECT_TRUE(Record(Text(0)));  // not strictly past
  EXPECT_TRUE(Record(Text(1)));  // still referenced
  Frames(1);
  ResMgr::Instance().GCBundle();
  EXPECT_FALSE(Record(Text(0)));
  EXPECT_TRUE(Record(Text(1)));
}

// Deadlines are measured on the scaled clock, so a game paused with a time scale of 0 keeps its
// idle bundles however long the pause lasts.
TEST_F(BundleCollectionTest, FrozenTimeNeverLetsADeadlinePass) {
  GetAndReleaseAll();
  Engine::Time::timeScale = 0.f;
  Frames(1000);  // 100 s of real time
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 12u);
  Engine::Time::timeScale = 1.f;
  // The frozen frames added nothing to the clock, so the full 30 s still have to pass; 301 frames
  // give 30.1 s, and one pass then takes ten of the twelve.
  Frames(301);
  ResMgr::Instance().GCBundle();
  EXPECT_EQ(LiveTexts(), 2u);
}

// Releasing the prefab leaves ui/plain at one reference, because the loaded hero bundle still
// holds it. Only the unload of hero brings that count to 0, and the dependency record survives
// that same pass.
TEST_F(BundleCollectionTest, ADependencyGoesInALaterPassThanTheBundleThatHeldIt) {
  ASSERT_TRUE(ResMgr::Instance().GetPrefab("prefabs/hero"));
  ResMgr::Instance().ReleasePrefab("prefabs/hero", 1);
  ASSERT_TRUE(Record("ui/plain"));
  EXPECT_EQ(Record("ui/plain")->refCount, 1u);
  Frames(301);
  ResMgr::Instance().GCBundle();
  EXPECT_FALSE(Record("prefabs/hero"));
  ASSERT_TRUE(Record("ui/plain"));
  EXPECT_EQ(Record("ui/plain")->refCount, 0u);  // given back by the unload
  // The clock has not moved since the previous pass, so the dependency does not wait another 30 s
  // after losing its last reference.
  ResMgr::Instance().GCBundle();
  EXPECT_FALSE(Record("ui/plain"));
}

// DisposeAll has to finish outstanding waits as cancelled, not leave them hanging, and drop every
// record and loaded bundle. The test keeps a load and a delay pending and also loads text 1, so
// that there is a record to drop.
TEST_F(BundleCollectionTest, TheResetEndsWaitsAndTheNextRequestStartsAfresh) {
  StartPump();
  auto pending = ResMgr::Instance().GetAssetAsync<TextAsset>(Text(2), LQP::Normal, false);
  auto delay = ResMgr::CancelAbleDelay(10000);
  ASSERT_FALSE(pending.IsCompleted());
  ResMgr::Instance().GetTextAsset(Text(1));
  ResMgr::DisposeAll();
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());
  EXPECT_FALSE(ResMgr::GetAssetInfoFromCache<TextAsset>(Text(1)));
  EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
  // The cancelled tasks are given frames to complete, since the reset does not promise that they
  // are finished when it returns.
  ASSERT_TRUE(FramesUntil([&] { return pending.IsCompleted() && delay.IsCompleted(); }));
  EXPECT_TRUE(pending.IsCanceled());
  EXPECT_TRUE(delay.IsCanceled());
  // Configuration, manifest, queues and records come back on the next request.
  auto again = ResMgr::Instance().GetAssetAsync<TextAsset>(Text(2), LQP::Normal, false);
  ASSERT_TRUE(FramesUntil([&] { return again.IsCompleted(); }));
  ASSERT_TRUE(again.GetResult());
  EXPECT_EQ(again.GetResult()->text(), "text 2");
  EXPECT_TRUE(ResMgr::BundleManifest());
  // Exactly one reference, from the second request; the cancelled one left nothing behind.
  EXPECT_EQ(Record(Text(2))->refCount, 1u);
}

// The manifest may fall back once from the downloaded files to the packaged ones. The counter in
// the callback shows how often that happens.
TEST_F(BundleCollectionTest, ADamagedDownloadedManifestFallsBackToThePackagedOne) {
  // A newer downloaded version whose manifest bundle is damaged.
  TestSupport::WriteRaw(env_->pkg + "/version.txt", "1.0.0\n");
  TestSupport::WriteRaw(env_->pkg + "/stage", "Develop");
  TestSupport::WriteRaw(env_->doc + "/stage", "Develop");
  TestSupport::WriteRaw(env_->doc + "/version.txt", "1.0.5");
  TestSupport::WriteRaw(DocumentFile("Android"), "not a bundle");
  // Chooses between the two folders, so the stage and version files have to be written first:
  // 1.0.5 against 1.0.0 in the same stage selects the downloaded files.
  ResMgr::SetFileSearchStrategy();
  ASSERT_TRUE(KResourceModule::UseDocFiles);
  int cleaned = 0;
  // Sets the downloaded version back to 1.0.0, level with the packaged one, so the damaged
  // download no longer counts as newer.
  ResMgr::CleanHotUpdateStatus = [&] {
    ++cleaned;
    TestSupport::WriteRaw(env_->doc + "/version.txt", "1.0.0\n");
  };
  auto manifest = ResMgr::BundleManifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(cleaned, 1);
  EXPECT_FALSE(KResourceModule::UseDocFiles);  // the packaged files take precedence now
  EXPECT_EQ(ResMgr::BundleManifest(), manifest);
  EXPECT_EQ(cleaned, 1);

  // Both attempts failing: none, and the fallback runs once until the next reset, not for every
  // bundle request.
  ResMgr::DisposeAll();
  // Kept in memory because the same file is written back further down, for the attempt after the
  // second reset.
  const std::string packaged = TestSupport::ReadRaw(PackagedFile("Android"));
  std::filesystem::remove(PackagedFile("Android"));
  EXPECT_FALSE(ResMgr::BundleManifest());
  EXPECT_FALSE(ResMgr::BundleManifest());
  // The condition is false whatever LoadBundle returns, as long as there is no manifest. The call
  // matters because a bundle request must not start another fallback: the counter goes from 1 to 2
  // and stays there.
  EXPECT_FALSE(ResMgr::Instance().LoadBundle("texts/a", false, LQP::Normal) &&
               ResMgr::BundleManifest());
  EXPECT_EQ(cleaned, 2);
  ResMgr::DisposeAll();
  TestSupport::WriteRaw(PackagedFile("Android"), packaged);
  EXPECT_TRUE(ResMgr::BundleManifest()) << "a reset tries again";
  EXPECT_EQ(cleaned, 2) << "found at the first try";
}

// The two _fui bundles keep the reference taken by the preload and so survive collection. The
// atlas is loaded but its reference is given back, so it goes after 30 s like any idle bundle, and
// ui/plain is not loaded at all.
TEST_F(BundleCollectionTest, ThePreloadHoldsTheUiPackagesAndGivesTheLoadingAtlasBack) {
  ResMgr::PreLoadGameFiles();
  ASSERT_TRUE(Record("ui/main_fui") && Record("ui/bag_fui") && Record("ui/loading_atlas"));
  EXPECT_EQ(Record("ui/main_fui")->refCount, 1u);
  EXPECT_EQ(Record("ui/bag_fui")->refCount, 1u);
  EXPECT_TRUE(Record("ui/main_fui")->Loaded());
  EXPECT_EQ(Record("ui/loading_atlas")->refCount, 0u);
  EXPECT_FALSE(Record("ui/plain"));
  Frames(301);
  ResMgr::Instance().GCBundle();
  EXPECT_FALSE(Record("ui/loading_atlas"));
  EXPECT_TRUE(Record("ui/main_fui"));
}

// Without the confs bundle there is no name map to pick UI bundles from, so the preload reports
// one error and creates no records.
TEST_F(BundleCollectionTest, ThePreloadWithoutAConfigurationLogsAndLoadsNothing) {
  std::filesystem::remove(PackagedFile("confs"));
  ResMgr::PreLoadGameFiles();
  EXPECT_EQ(log.Count("PreLoadGameFiles: no bundle name map, nothing preloaded", LogType::Error), 1);
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());
}

// The rules name full folders such as Assets/BundleResources/texts, while the snapshot holds only
// the part below the resource folder, texts.
TEST_F(BundleCollectionTest, TheRuleSnapshotNamesFoldersBelowTheResourceFolder) {
  const auto& settings = ResMgr::GetBundleSetting();
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(settings[0].Dir, "texts");
  EXPECT_EQ(settings[1].Dir, "ui");
  EXPECT_EQ(settings[1].Strategy, BundlePackStrategy::SubDirOrFile);
  EXPECT_EQ(&ResMgr::GetBundleSetting(), &settings);  // kept until the reset
}

}  // namespace
}  // namespace Halvorn::BundleTest
