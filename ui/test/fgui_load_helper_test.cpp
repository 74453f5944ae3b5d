// UI packages added from a packed bundle: the description asset, atlas textures and sounds
// loaded on demand with one reference per load, given back when the package unloads them.
#include <gtest/gtest.h>

#include "platform/engine/AudioClip.h"
#include "platform/engine/TextAsset.h"
#include "platform/ui/UIPackage.h"
#include "resources/test/support/BundleFixture.h"
#include "ui/FguiLoadHelper.h"

namespace Halvorn::BundleTest {
namespace {

using UI::FguiLoadHelper;
using UIPackage::UIPackage;

// Packages built here differ in name and id but list the same files. Two of them added with the
// same path prefix therefore ask for the same atlas and sound.
std::string Description(const std::string& name, const std::string& id) {
  return R"({"name": ")" + name + R"(", "id": ")" + id + R"(", "items": [
      {"id": "i0", "name": "bg", "type": "image", "file": "atlas0.png", "width": 4, "height": 4},
      {"id": "s0", "name": "click", "type": "sound", "file": "click.wav"}]})";
}

// Packs one bundle folder with three descriptions, one atlas and one sound. The package registry
// is static, so it is emptied before and after a test.
class FguiLoadHelperTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    UIPackage::RemoveAllPackages();
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/ui", "Strategy": 0}])");
    PutResource("ui/main/main_fui.txt", Description("Main", "mn01"));
    PutResource("ui/main/other_fui.txt", Description("Other", "ot01"));
    // None of the three files named here is put into the folder, so the bundle itself loads and
    // the assets inside it are not found.
    PutResource("ui/main/lacking_fui.txt", R"({"name": "Lacking", "id": "lk01", "items": [
        {"id": "i0", "name": "bg", "type": "image", "file": "missing.png", "width": 4, "height": 4},
        {"id": "s0", "name": "click", "type": "sound", "file": "missing.wav"},
        {"id": "s1", "name": "beep", "type": "sound", "file": "lost.wav"}]})");
    PutResource("ui/main/atlas0.png", Png(4, 4, 0xff00ffffu));
    PutResource("ui/main/click.wav", "RIFF....WAVE");
    Pack();
    StartPump();
    FguiLoadHelper::Register();
  }
  void TearDown() override {
    // Packages go before the base fixture is torn down, so the textures and sounds they still hold
    // are given back while the fixture's resources are in place.
    UIPackage::RemoveAllPackages();
    BundleFixture::TearDown();
  }
  static std::shared_ptr<::UIPackage::PackageItem> Item(const std::string& package, const std::string& name) {
    // The package is looked up by the name inside its description, such as "Main", not by its
    // path. It must have been added already, since the lookup result is used unchecked.
    return UIPackage::GetByName(package)->GetItemByName(name);
  }
  // A negative count is raised to 0, so a handle that no longer exists and one without references
  // pass the same check.
  static int64_t Texture() { return std::max<int64_t>(HandleCount<Engine::Texture2D>("ui/main/atlas0.png"), 0); }
  static int64_t Clip() { return std::max<int64_t>(HandleCount<Engine::AudioClip>("ui/main/click.wav"), 0); }
};

TEST_F(FguiLoadHelperTest, AMissingDescriptionAddsNothing) {
  EXPECT_FALSE(FguiLoadHelper::AddPackage("ui/main", "ui/main/none_fui", "ui/main/"));
  EXPECT_TRUE(log.Contains("无法找到对应描述资源ui/main/none_fui"));
  EXPECT_EQ(UIPackage::Count(), 0u);
}

TEST_F(FguiLoadHelperTest, AddingTwiceIsOnePackageAndTheDescriptionIsGivenBack) {
  auto first = FguiLoadHelper::AddPackage("ui/main", "ui/main/main_fui", "ui/main/");
  ASSERT_TRUE(first);
  EXPECT_EQ(FguiLoadHelper::AddPackage("ui/main", "ui/main/main_fui", "ui/main/"), first);
  EXPECT_EQ(UIPackage::Count(), 1u);
  // The description is needed just while the package is being built. Its handle and the bundle's
  // count are back at 0 without a frame having run, even after the second call.
  EXPECT_EQ(std::max<int64_t>(HandleCount<Engine::TextAsset>("ui/main/main_fui"), 0), 0);
  EXPECT_EQ(BundleCount("ui/main"), 0u);
}

TEST_F(FguiLoadHelperTest, TexturesAreCountedPerLoadAndGivenBackOnUnload) {
  auto package = FguiLoadHelper::AddPackage("ui/main", "ui/main/main_fui", "ui/main/");
  ASSERT_TRUE(package);
  auto bg = Item("Main", "bg");
  // The first request starts the load and returns empty; the wait below repeats the request until
  // the texture is there.
  EXPECT_FALSE(UIPackage::GetTexture(*bg));  // on demand: arrives later
  ASSERT_TRUE(FramesUntil([&] { return UIPackage::GetTexture(*bg) != nullptr; }));
  auto texture = UIPackage::GetTexture(*bg);
  EXPECT_EQ(texture->width(), 4);
  // The name is the path prefix given to AddPackage followed by the item's file: "ui/main/" and
  // "atlas0.png".
  EXPECT_EQ(texture->atlasName, "ui/main/atlas0.png");
  EXPECT_EQ(texture->destroyMethod, ::UIPackage::DestroyMethod::Custom);
  EXPECT_EQ(Texture(), 1);
  EXPECT_EQ(BundleCount("ui/main"), 1u);

  // In a round the count goes from 1 to 0, stays at 0 on the repeated unload and returns to 1
  // after the reload. The loop ends with the texture loaded, so removing the package afterwards
  // has one reference to give back.
  for (int round = 0; round < 2; ++round) {  // unloaded and loaded again: one release per load
    package->UnloadAssets();
    EXPECT_TRUE(texture->unloaded());
    EXPECT_EQ(Texture(), 0);
    package->UnloadAssets();  // already unloaded: nothing more
    EXPECT_EQ(Texture(), 0);
    ASSERT_TRUE(FramesUntil([&] { return UIPackage::GetTexture(*bg) != nullptr; }));
    EXPECT_EQ(UIPackage::GetTexture(*bg), texture);  // the same wrapper, reloaded
    EXPECT_EQ(Texture(), 1);
  }
  UIPackage::RemovePackage("Main");
  EXPECT_EQ(Texture(), 0);
  EXPECT_EQ(BundleCount("ui/main"), 0u);
}

TEST_F(FguiLoadHelperTest, TwoPackagesSharingABundleTakeTheAtlasTwiceThroughOneHandle) {
  ASSERT_TRUE(FguiLoadHelper::AddPackage("ui/main", "ui/main/main_fui", "ui/main/"));
  ASSERT_TRUE(FguiLoadHelper::AddPackage("ui/main", "ui/main/other_fui", "ui/main/"));
  auto a = Item("Main", "bg"), b = Item("Other", "bg");
  // Both requests are made before any frame runs, so the second one comes while the first is still
  // pending and must still add its own reference.
  UIPackage::GetTexture(*a);
  UIPackage::GetTexture(*b);
  ASSERT_TRUE(FramesUntil([&] { return UIPackage::GetTexture(*a) && UIPackage::GetTexture(*b); }));
  // Two references sit on one shared handle, one for each package, and removing the packages has
  // to return both.
  EXPECT_EQ(Texture(), 2);
  UIPackage::RemoveAllPackages();
  EXPECT_EQ(Texture(), 0);
  EXPECT_EQ(BundleCount("ui/main"), 0u);
}

TEST_F(FguiLoadHelperTest, SoundsAreGivenBackWhenThePackageDestroysThem) {
  // If a second registration added a second handler, a single destroyed clip would be released
  // twice and the counts below would be wrong.
  FguiLoadHelper::Register();  // again: still one handler
  auto package = FguiLoadHelper::AddPackage("ui/main", "ui/main/main_fui", "ui/main/");
  auto click = Item("Main", "click");
  EXPECT_FALSE(UIPackage::GetSound(*click));
  ASSERT_TRUE(FramesUntil([&] { return UIPackage::GetSound(*click) != nullptr; }));
  // Holding the native clip keeps its instance id available for the lookups made after the package
  // has unloaded it.
  auto clip = UIPackage::GetSound(*click)->nativeClip;
  EXPECT_EQ(Clip(), 1);
  // The destroy handler receives just a clip, so this table, keyed by instance id, is what leads
  // it back to the resource to release.
  ASSERT_EQ(FguiLoadHelper::Audio2Name.count(clip->GetInstanceID()), 1u);
  package->UnloadAssets();  // destroyed: released once
  EXPECT_EQ(Clip(), 0);
  ASSERT_TRUE(FramesUntil([&] { return UIPackage::GetSound(*click) != nullptr; }));
  EXPECT_EQ(Clip(), 1);
  package->UnloadAssets();  // the second destroy releases the second load
  EXPECT_EQ(Clip(), 0);
  EXPECT_EQ(FguiLoadHelper::Audio2Name.count(clip->GetInstanceID()), 1u);  // the entry stays
  // A clip that did not come from this loader has no entry in the table, so no reference may be
  // released for it.
  FguiLoadHelper::OnAudioClipDestroy(std::make_shared<Engine::AudioClip>());  // unknown: ignored
  EXPECT_EQ(Clip(), 0);
}

// An item whose file the bundle lacks: every request comes back empty and gives back what it took.
TEST_F(FguiLoadHelperTest, AFailedLoadGivesBackWhatItTook) {
  ASSERT_TRUE(FguiLoadHelper::AddPackage("ui/main", "ui/main/lacking_fui", "ui/main/"));
  // Repeating the requests shows that a failed item can be asked for again and that no reference
  // piles up: one lost per round would leave the bundle's count above 0.
  for (int request = 1; request <= 3; ++request) {
    SCOPED_TRACE(request);
    for (const char* name : {"bg", "click", "beep"}) {
      auto item = Item("Lacking", name);
      if (item->type == ::UIPackage::PackageItemType::Image)
        EXPECT_FALSE(UIPackage::GetTexture(*item));
      else
        EXPECT_FALSE(UIPackage::GetSound(*item));
    }
    Frames(10);
    EXPECT_EQ(BundleCount("ui/main"), 0u);
    EXPECT_EQ(std::max<int64_t>(HandleCount<Engine::Texture2D>("ui/main/missing.png"), 0), 0);
    EXPECT_EQ(std::max<int64_t>(HandleCount<Engine::AudioClip>("ui/main/missing.wav"), 0), 0);
  }
  // These items never loaded, so removing the package must not release anything a second time.
  UIPackage::RemovePackage("Lacking");
  EXPECT_EQ(BundleCount("ui/main"), 0u);
}

TEST_F(FguiLoadHelperTest, AMissingBundleIsLogged) {
  // The description is found, the bundle its resources are said to lie in is not.
  auto lost = FguiLoadHelper::AddPackage("ui/lost", "ui/main/main_fui", "ui/lost/");
  // Adding succeeds although the resource bundle does not exist; the failure shows once an item is
  // requested.
  ASSERT_TRUE(lost);
  UIPackage::GetTexture(*Item("Main", "bg"));
  Frames(10);
  EXPECT_TRUE(log.Contains("无法加载对应资源包ui/lost"));
  EXPECT_FALSE(UIPackage::GetTexture(*Item("Main", "bg")));
}

}  // namespace
}  // namespace Halvorn::BundleTest
