// The bound resource helper on bundles packed by the real packer: what its setter is shown and
// when, and the references it leaves on the asset handles and bundle records as paths are bound,
// changed, failed and disposed.
#include "resources/ResourceLoadHelper.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::Sprite;
using Engine::Texture2D;
using Framework::ResAssets::LoadHelper::ResourceLoadHelper;
using LQP = LoadQueuePriority;

// What a helper's setter was shown, in order.
template <class T>
struct Shown {
  // Null is recorded like any other value, and the shared pointers keep each shown asset alive, so
  // a later comparison cannot meet a reused address.
  std::vector<std::shared_ptr<T>> calls;
  typename ResourceLoadHelper<T>::SetAsset Setter() {
    // The setter captures this object, so a Shown must outlive its helper. The tests declare it
    // first, which destroys it last.
    return [this](std::shared_ptr<T> asset) { calls.push_back(std::move(asset)); };
  }
  // Compares identity, not content: two textures of equal size are still different assets.
  bool Contains(const std::shared_ptr<T>& asset) const {
    for (const auto& c : calls)
      if (c == asset) return true;
    return false;
  }
};

// Packs a small set of images before each test and collects the exceptions of tasks that nobody
// awaited, so a test can demand that a cancelled or failed load ends without one.
class ResourceLoadHelperTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // Under these rules each icon and text gets a bundle of its own, while both images in ui/pair
    // share one. The shared bundle lets a test hold it through one image and bind the other.
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/icons", "Strategy": 2},
      {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2}])");
    // Every image has its own width, so a test can tell by width which asset was shown; the
    // fallback is one pixel wide and matches none of them.
    PutResource("icons/a.png", Png(2, 2, 0xff0000ffu));
    PutResource("icons/b.png", Png(3, 3, 0x00ff00ffu));
    PutResource("ui/pair/left.png", Png(4, 4, 0x0000ffffu));
    PutResource("ui/pair/right.png", Png(5, 5, 0xffffffffu));
    // This packs into a good bundle but holds no texture, which gives the failure case where the
    // bundle loads and the asset does not.
    PutResource("texts/note.txt", "not an image");
    Pack();
    previousSink = Engine::TaskScheduler::SetUnobservedExceptionSink(
        [this](std::exception_ptr error) { unobserved.push_back(error); });
  }
  void TearDown() override {
    // The sink captures the fixture, so the previous one must be back before the fixture is
    // destroyed.
    Engine::TaskScheduler::SetUnobservedExceptionSink(previousSink);
    BundleFixture::TearDown();
  }

  template <class T>
  static bool HandleDone(const std::string& name) {
    // False while no handle exists. Any state but Fresh counts as done, so waiting on this also
    // ends when the load failed.
    auto h = ResMgr::GetAssetInfoFromCache<T>(name);
    return h && h->State != AssetState::Fresh;
  }

  std::shared_ptr<Texture2D> fallback = std::make_shared<Texture2D>(1, 1);
  std::vector<std::exception_ptr> unobserved;
  Engine::TaskScheduler::ExceptionSink previousSink;
};

TEST_F(ResourceLoadHelperTest, TheDefaultIsShownAtOnceAndAnEqualPathChangesNothing) {
  StartPump();
  Shown<Texture2D> shown;
  ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
  ASSERT_EQ(shown.calls, std::vector<std::shared_ptr<Texture2D>>{fallback});
  helper.Asset(std::nullopt);  // none equals none
  EXPECT_EQ(shown.calls.size(), 1u);
  helper.Asset("");  // an empty path differs from none: the empty load shows the default
  EXPECT_EQ(shown.calls.size(), 2u);
  EXPECT_EQ(shown.calls.back(), fallback);
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());  // nothing requested

  // The second, equal assignment comes while the first is still loading and must not start another
  // request.
  helper.Asset("icons/a");
  helper.Asset("icons/a");
  ASSERT_TRUE(FramesUntil([&] { return shown.calls.size() == 3; }));
  // A few more frames give a wrongly started second load the time to show itself.
  Frames(3);
  ASSERT_EQ(shown.calls.size(), 3u);
  EXPECT_EQ(shown.calls.back()->width(), 2);
  EXPECT_EQ(*helper.Asset(), "icons/a");
  EXPECT_EQ(HandleCount<Texture2D>("icons/a"), 1);  // one request
  EXPECT_EQ(BundleCount("icons/a"), 1u);
  EXPECT_EQ(LoadedCount("icons/a"), 1);
}

// A superseded load is never shown and its bundle reference goes back when the path changes,
// whether the bundle was still unloaded or already held for another asset.
TEST_F(ResourceLoadHelperTest, AChangeBeforeTheLoadEndsShowsOnlyTheNewPath) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    const char* firstBundle;
    const char* heldBefore;  // an asset of the first bundle held before binding, or none
  };
  const Case cases[] = {
      {"bundle not loaded yet", "icons/a", "icons/b", "icons/a", nullptr},
      {"bundle held for another asset", "ui/pair/left", "icons/b", "ui/pair", "ui/pair/right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case needs icons/b to be unloaded again. Were it still loaded from the first,
    // binding it would show it at once and the two calls expected below would be three.
    Pack();
    StartPump();
    if (c.heldBefore) {
      // This loads in the call and keeps one reference on ui/pair, so the former count is one in
      // this case and zero in the other.
      ASSERT_TRUE(ResMgr::Instance().GetTexture(c.heldBefore));
    }
    const uint32_t former = BundleCount(c.firstBundle);
    Shown<Texture2D> shown;
    ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
    helper.Asset(c.first);
    EXPECT_EQ(shown.calls.size(), 1u);  // still loading
    // The bundle reference is taken when the path is bound, not when the load ends, so it can be
    // given back at any moment in between.
    EXPECT_EQ(BundleCount(c.firstBundle), former + 1);
    helper.Asset(c.second);
    EXPECT_EQ(BundleCount(c.firstBundle), former);  // at once
    ASSERT_EQ(shown.calls.size(), 2u);
    // The second call is the default shown by the release of the first path; the new asset needs
    // frames and comes third.
    EXPECT_EQ(shown.calls[1], fallback);

    ASSERT_TRUE(FramesUntil([&] { return shown.calls.size() == 3; }));
    EXPECT_EQ(shown.calls[2]->width(), 3);
    // The first request runs on to its end and is ignored.
    ASSERT_TRUE(FramesUntil([&] { return HandleDone<Texture2D>(c.first); }));
    Frames(3);
    EXPECT_EQ(shown.calls.size(), 3u);
    // The late result is compared by identity with everything shown, so a brief appearance would
    // be caught as well.
    EXPECT_FALSE(shown.Contains(ResMgr::GetAssetInfoFromCache<Texture2D>(c.first)->Asset));
    EXPECT_EQ(BundleCount(c.firstBundle), former);
    EXPECT_EQ(BundleCount("icons/b"), 1u);
    helper.Dispose();
    EXPECT_EQ(BundleCount("icons/b"), 0u);
  }
}

TEST_F(ResourceLoadHelperTest, AnEmptyPathAfterAPathShowsTheDefaultTwiceAndGivesTheReferenceBack) {
  StartPump();
  Shown<Texture2D> shown;
  ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
  helper.Asset("icons/a");
  ASSERT_TRUE(FramesUntil([&] { return shown.calls.size() == 2; }));
  // Makes sure the second call was the real asset, or the two defaults counted below would prove
  // nothing.
  ASSERT_NE(shown.calls[1], fallback);
  helper.Asset("");
  ASSERT_EQ(shown.calls.size(), 4u);
  EXPECT_EQ(shown.calls[2], fallback);  // the release
  EXPECT_EQ(shown.calls[3], fallback);  // the empty load
  EXPECT_EQ(*helper.Asset(), "");
  // The asset had loaded, so its handle stays in the cache with no references left.
  EXPECT_EQ(HandleCount<Texture2D>("icons/a"), 0);
  EXPECT_EQ(BundleCount("icons/a"), 0u);
}

// A load that yields nothing shows the default; unbinding later gives back what the request took.
TEST_F(ResourceLoadHelperTest, AFailedPathShowsTheDefaultAndUnbindingBalancesIt) {
  struct Case {
    const char* name;
    const char* path;
    int64_t handleWhileBound;
    uint32_t bundleWhileBound;
  };
  const Case cases[] = {
      {"no bundle for the path", "nowhere/x", -1, 0},
      {"bundle file missing", "icons/b", -1, 1},
      {"no such asset in a loaded bundle", "texts/note", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pack();
    // The file is removed after packing, since packing writes it, and before any frame runs. The
    // path still resolves to a bundle, so its record is counted although nothing can be loaded.
    std::filesystem::remove(PackagedFile("icons/b"));
    StartPump();
    Shown<Texture2D> shown;
    ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
    helper.Asset(c.path);
    ASSERT_TRUE(FramesUntil([&] { return shown.calls.size() == 2; }));
    EXPECT_EQ(shown.calls[1], fallback);
    EXPECT_EQ(HandleCount<Texture2D>(c.path), c.handleWhileBound);
    EXPECT_EQ(BundleCount(c.path), c.bundleWhileBound);
    // The release shows the default once more, even though the default was already showing.
    helper.ReleaseAsset();
    EXPECT_EQ(shown.calls.size(), 3u);
    EXPECT_EQ(HandleCount<Texture2D>(c.path), c.handleWhileBound < 0 ? -1 : 0);
    EXPECT_EQ(BundleCount(c.path), 0u);
    // A load that finds nothing is an ordinary result here, not an exception.
    EXPECT_TRUE(unobserved.empty());
  }
}

TEST_F(ResourceLoadHelperTest, ALoadedAssetIsShownBeforeTheAssignmentReturns) {
  auto texture = ResMgr::Instance().GetTexture("icons/a");  // no pump: no frame may pass
  ASSERT_TRUE(texture);
  Shown<Texture2D> shown;
  ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
  helper.Asset("icons/a");
  ASSERT_EQ(shown.calls.size(), 2u);
  EXPECT_EQ(shown.calls[1], texture);
  // One reference belongs to the direct GetTexture call and one to the helper; a load already in
  // memory is counted like any other.
  EXPECT_EQ(HandleCount<Texture2D>("icons/a"), 2);
  EXPECT_EQ(BundleCount("icons/a"), 2u);
}

// Dispose first releases, which shows the default, and then clears the consumer with null. With
// the default from the constructor that makes three calls.
TEST_F(ResourceLoadHelperTest, DisposeDuringALoadShowsTheDefaultThenNoneAndNeverTheAsset) {
  StartPump();
  Shown<Texture2D> shown;
  ResourceLoadHelper<Texture2D> helper(shown.Setter(), fallback);
  helper.Asset("icons/a");
  helper.Dispose();
  ASSERT_EQ(shown.calls.size(), 3u);
  EXPECT_EQ(shown.calls[1], fallback);
  EXPECT_EQ(shown.calls[2], nullptr);
  EXPECT_EQ(BundleCount("icons/a"), 0u);
  // The request itself is not stopped, so the test waits for its end before checking that nothing
  // more was shown.
  ASSERT_TRUE(FramesUntil([] { return HandleDone<Texture2D>("icons/a"); }));
  Frames(3);
  EXPECT_EQ(shown.calls.size(), 3u);
  EXPECT_EQ(BundleCount("icons/a"), 0u);
  EXPECT_TRUE(unobserved.empty());  // the cancelled wait ended quietly
  helper.Dispose();                 // again: nothing
  EXPECT_EQ(shown.calls.size(), 3u);
  EXPECT_THROW(helper.Asset("icons/b"), std::logic_error);
  EXPECT_THROW(helper.LoadAsset(), std::logic_error);
  // The refused assignment threw before asking for the bundle, so no record was made.
  EXPECT_FALSE(Record("icons/b"));
}

TEST_F(ResourceLoadHelperTest, DestroyingAHelperDuringALoadGivesTheReferenceBackSilently) {
  StartPump();
  Shown<Texture2D> shown;
  // Heap storage lets the test pick the moment of destruction while the load still runs.
  auto helper = std::make_unique<ResourceLoadHelper<Texture2D>>(shown.Setter(), fallback);
  helper->Asset("icons/a");
  helper.reset();
  EXPECT_EQ(shown.calls.size(), 1u);  // the consumer went with it
  EXPECT_EQ(BundleCount("icons/a"), 0u);
  // Running past the end of the load shows that its completion no longer reaches the destroyed
  // helper.
  ASSERT_TRUE(FramesUntil([] { return HandleDone<Texture2D>("icons/a"); }));
  Frames(3);
  EXPECT_EQ(shown.calls.size(), 1u);
  EXPECT_TRUE(unobserved.empty());
}

// Binding, switching and rebinding, then disposing, leaves every count where it was, on the
// handles of the helper's own asset type too.
template <class T>
class ResourceLoadHelperBalanceTest : public ResourceLoadHelperTest {};
using AssetTypes = ::testing::Types<Texture2D, Sprite>;
TYPED_TEST_SUITE(ResourceLoadHelperBalanceTest, AssetTypes);

// Runs for textures and for sprites, whose handles are looked up by type as well as name. One
// reference is held from outside throughout, so the helper must bring the counts back to one, not
// to zero.
TYPED_TEST(ResourceLoadHelperBalanceTest, ReferencesBalance) {
  using T = TypeParam;
  const auto handle = [](const std::string& name) { return ResourceLoadHelperTest::HandleCount<T>(name); };
  this->StartPump();
  ASSERT_TRUE(ResMgr::Instance().GetAsset<T>("icons/a", LQP::Normal, false));  // held from before
  ASSERT_EQ(handle("icons/a"), 1);
  Shown<T> shown;
  {
    // The default is null here, yet each showing is still recorded. The calls run: default,
    // icons/a, default on release, icons/b.
    ResourceLoadHelper<T> helper(shown.Setter(), nullptr);
    helper.Asset("icons/a");  // loaded: shown at once
    ASSERT_EQ(shown.calls.size(), 2u);
    EXPECT_TRUE(shown.calls[1]);
    EXPECT_EQ(handle("icons/a"), 2);
    EXPECT_EQ(this->BundleCount("icons/a"), 2u);
    helper.Asset("icons/b");
    EXPECT_EQ(handle("icons/a"), 1);
    ASSERT_TRUE(this->FramesUntil([&] { return shown.calls.size() == 4; }));
    EXPECT_TRUE(shown.calls[3]);
    EXPECT_EQ(handle("icons/b"), 1);
    EXPECT_EQ(this->BundleCount("icons/b"), 1u);
    // Going back to icons/a releases icons/b at once, while the outside reference has kept icons/a
    // loaded the whole time.
    helper.Asset("icons/a");
    EXPECT_EQ(handle("icons/b"), 0);
    EXPECT_EQ(this->BundleCount("icons/b"), 0u);
    // Dispose comes before the helper leaves its scope, so the destructor then has nothing left to
    // give back.
    helper.Dispose();
    this->Frames(3);
  }
  EXPECT_EQ(shown.calls.back(), nullptr);
  EXPECT_EQ(handle("icons/a"), 1);
  EXPECT_EQ(this->BundleCount("icons/a"), 1u);
  EXPECT_EQ(handle("icons/b"), 0);
  EXPECT_EQ(this->BundleCount("icons/b"), 0u);
  EXPECT_TRUE(this->unobserved.empty());
}

// The setter runs from the load's own task once the asset arrives, when the assignment has long
// returned. Its exception therefore has no caller to reach and ends in the sink.
TEST_F(ResourceLoadHelperTest, AnErrorOfTheLoadOtherThanCancellationReachesTheUnobservedSink) {
  StartPump();
  int delivered = 0;
  ResourceLoadHelper<Texture2D> helper(
      [&](std::shared_ptr<Texture2D> asset) {
        // Throwing only for a real asset matters: the constructor and Dispose also call the
        // setter, and would otherwise throw straight into the test.
        if (asset && asset != fallback) {
          ++delivered;
          throw std::runtime_error("consumer failed");
        }
      },
      fallback);
  helper.Asset("icons/a");
  ASSERT_TRUE(FramesUntil([&] { return delivered == 1; }));
  ASSERT_EQ(unobserved.size(), 1u);
  try {
    std::rethrow_exception(unobserved[0]);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "consumer failed");
  }
  helper.Dispose();
  // The failed setter does not cost the helper its reference; disposing still gives it back.
  EXPECT_EQ(BundleCount("icons/a"), 0u);
}

}  // namespace
}  // namespace Halvorn::BundleTest
