// The loading screen on the UI tree, built from the sample's "HotUpdate" package packed into
// bundles: bindings, placement, mirroring, taps, the load effect, the alerts as objects on the
// root with real button clicks, and what Close gives back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/AppEntry.h"
#include "core/Util.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/UI_Alert.h"
#include "luaenv/XLuaEvent.h"
#include "platform/android/ScriptedNativeSdk.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/SkeletonAnimation.h"
#include "platform/engine/TextAsset.h"
#include "platform/lua/State.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "resources/test/support/BundleFixture.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkConfig.h"

namespace Halvorn::BundleTest {
namespace {

namespace fs = std::filesystem;

// The app component's stand-in: the routine host of the update flow.
class Host : public Engine::Component {};
// Gives the code under test a current AppEntry. Its steps into the game do nothing, so a test
// stays on the loading screen. The host is empty until the fixture creates it, and coroutines
// started by the tests run on it.
class TestApp : public AppEntry {
 public:
  Engine::Ref<Host> host;
  void GotoGame() override {}
  void FinishHotUpdate() override {}
  Engine::Component* RoutineHost() override { return host.Get(); }
};

// Opens the real screen from bundles packed out of the sample project. HULoading, the UI root, the
// object factory and the saved language are shared by the whole process, so both SetUp and
// TearDown clear them; a screen left behind would be handed back by Open instead of a fresh one.
class LoadingScreenTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    HULoading::ResetForTests();
    UIPackage::GRoot::inst().Reset();
    UIPackage::UIObjectFactory::Clear();
    // A saved language wins over the system language, so it must go for English to apply.
    Util::DeletePlayerData("Language");
    Engine::Application::systemLanguage = "English";
    Engine::Application::quitRequested = false;
    // The sample's package and screen assets, packed as the sample is.
    const fs::path res = fs::path(HALVORN_SOURCE_DIR) / "sample/project/Assets/BundleResources";
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/UIPackages", "Strategy": 1},
                                        {"Dir": "Assets/BundleResources/HotUpdateRes", "Strategy": 2}])");
    // Each file keeps its path relative to BundleResources, with forward slashes, because the
    // assets are later requested by that name, for example "UIPackages/HotUpdate/HotUpdate.fui".
    for (const char* dir : {"UIPackages", "HotUpdateRes"})
      for (const auto& e : fs::recursive_directory_iterator(res / dir))
        if (e.is_regular_file())
          PutResource(fs::relative(e.path(), res).generic_string(), Util::GetFileBytes(e.path().string()));
    Pack();
    // Lets the UI library find a package description through the resource manager: the package
    // name serves as both folder and file name. A missing asset becomes nullopt instead of an
    // empty description.
    UIPackage::UIPackage::descriptionLoader = [](const std::string& name) -> std::optional<std::string> {
      auto asset = ResMgr::Instance().GetAsset<Engine::TextAsset>("UIPackages/" + name + "/" + name + ".fui",
                                                                  LoadQueuePriority::Normal, false);
      return asset ? std::optional<std::string>(asset->text()) : std::nullopt;
    };
    app_.host = Engine::GameObject::Create("Main")->AddComponent<Host>();
    AppEntry::SetCurrent(&app_);
  }
  void TearDown() override {
    // The screen goes first, while the app, the description loader and the bundles it was built
    // from still exist.
    HULoading::ResetForTests();
    // app_ is a member of this fixture, so the global pointer must not outlast it.
    AppEntry::SetCurrent(nullptr);
    UIPackage::UIPackage::descriptionLoader = nullptr;
    UIPackage::UIObjectFactory::Clear();
    UIPackage::GRoot::inst().Reset();
    Util::DeletePlayerData("Language");
    // Drops handlers added from Lua, whose Lua state ended with the test body.
    XLuaEvent::Clear();
    BundleFixture::TearDown();
  }
  // Counts the root's direct children whose real class is UI_Alert; the comparison adds 1 or 0 for
  // each child.
  static int Alerts() {
    int n = 0;
    for (const auto& c : UIPackage::GRoot::inst().children()) n += dynamic_cast<HotUpdate::UI_Alert*>(c.get()) != nullptr;
    return n;
  }
  TestApp app_;
};

TEST_F(LoadingScreenTest, OpenBuildsTheBoundScreenOnTheRoot) {
  HULoading::Open();
  // This refers to the static itself and so turns empty on Close; the copy taken later keeps the
  // closed object available for inspection.
  auto& ins = HULoading::ins;
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->parent(), &UIPackage::GRoot::inst());
  EXPECT_EQ(ins->width(), UIPackage::GRoot::inst().width()) << "full screen";
  // The fields have different classes, so their addresses are compared as plain pointers.
  for (const auto* field : std::initializer_list<const void*>{ins->m__bg.get(), ins->m__animPos.get(), ins->m__monsterbg.get(),
                                                             ins->m_mask.get(), ins->m__rain.get(), ins->m_logo.get(),
                                                             ins->m_progressBar.get(), ins->m_txtUp.get(),
                                                             ins->m_textDown.get(), ins->m_gmBtn.get(), ins->m__clickRule.get()})
    EXPECT_NE(field, nullptr);
  ASSERT_TRUE(ins->m_progressBar->m__graphSparking) << "the progress bar is its binding class";
  ASSERT_TRUE(ins->m_gmBtn->m__redPoint);
  // The button sits 20 units in from the right edge and 20 down from the top.
  EXPECT_EQ(ins->m_gmBtn->x(), UIPackage::GRoot::inst().width() - ins->m_gmBtn->width() - 20);
  EXPECT_EQ(ins->m_gmBtn->y(), 20);
  // Finding the prefix at position 0 means the URL starts with it; which logo follows is left open
  // here.
  EXPECT_EQ(ins->m_logo->url().rfind("ui://HotUpdate/LOGO_", 0), 0u);
  EXPECT_TRUE(ins->m__bg->texture()) << "the splash loaded";
  // One handle is held while the screen is open. After Close the count is 0, and the test of the
  // Vietnamese channel gets -1 for a splash that it never loaded.
  EXPECT_EQ(HandleCount<Engine::Texture2D>("HotUpdateRes/bg"), 1);
  EXPECT_TRUE(ins->m__clickRule->visible());
  EXPECT_EQ(ins->m__clickRule->text(), "privacy_policy");
  EXPECT_EQ(ins->GetController("show")->selectedIndex(), 0);

  // The load effect: hero and rain at once, the sparkle a frame later.
  Frames(1);
  EXPECT_TRUE(HULoading::_spineObj);
  ASSERT_EQ(ins->m__animPos->numChildren(), 1);
  EXPECT_TRUE(ins->GetChildAt(4)->kind() == std::string("graph")) << "the rain's holder at index 4";
  Frames(2);
  EXPECT_TRUE(HULoading::_effObj);
  ASSERT_TRUE(ins->m_progressBar->m__graphSparking->nativeObject());
  EXPECT_EQ(ins->m_progressBar->m__graphSparking->nativeObject()->wrapTarget().Get(), HULoading::_effObj.Get());
  // The hero's scale grows with the screen height. At 1334 the first term vanishes and the result
  // is 72.96 * 0.49 = 35.7504; each further 100 units of height add about 0.217. The value is
  // computed as double and then narrowed to float.
  const float expected = static_cast<float>(((Engine::Screen::height - 1334) * 0.0044197952 + 72.96) * 0.49);
  EXPECT_FLOAT_EQ(HULoading::_spineObj->transform()->localScale().x, expected);
  auto* skeleton = HULoading::_spineObj->GetComponentInChildren<Engine::SkeletonAnimation>();
  ASSERT_TRUE(skeleton);
  // Checked for null first, since the next lines read through the track's current entry.
  ASSERT_TRUE(skeleton->AnimationState.GetCurrent(0));
  EXPECT_EQ(skeleton->AnimationState.GetCurrent(0)->animation, "idle");
  EXPECT_TRUE(skeleton->AnimationState.GetCurrent(0)->loop);

  // Close gives back what it loaded and takes the screen and the package away.
  auto screen = HULoading::ins;
  HULoading::Close();
  EXPECT_FALSE(HULoading::ins);
  EXPECT_TRUE(screen->isDisposed());
  EXPECT_EQ(UIPackage::GRoot::inst().numChildren(), 0);
  EXPECT_FALSE(UIPackage::UIPackage::GetByName("HotUpdate"));
  // The flag stays set although the package can no longer be found by name, so it does not prove
  // that the package is present. The second Open below depends on that difference being handled.
  EXPECT_TRUE(HULoading::packageAdded);
  EXPECT_FALSE(HULoading::_spineObj);
  EXPECT_FALSE(HULoading::_effObj);
  EXPECT_EQ(HandleCount<Engine::Texture2D>("HotUpdateRes/bg"), 0);
  // At most 0 accepts both a released handle and one that no longer exists.
  EXPECT_LE(HandleCount<Engine::GameObjectTemplate>("HotUpdateRes/Loading_Hero_01/Loading_Hero_02_Anim"), 0);
  // Opening again without the restart's reset still finds its package.
  HULoading::Open();
  EXPECT_TRUE(HULoading::ins);
}

// The saved language is "ar" while the system language stays English, so the mirroring comes from
// the saved value.
TEST_F(LoadingScreenTest, ArabicMirrorsAndASecondOpenMirrorsAgain) {
  Util::SetPlayerData("Language", "ar");
  HULoading::Open();
  auto& root = UIPackage::GRoot::inst();
  EXPECT_TRUE(root.rightToLeft());
  EXPECT_TRUE(root.mirror());
  // Both are cast to the common base class so that one list can hold them. A scale of -1 about a
  // horizontal pivot of 0.5 flips each image in place instead of moving it off to the side.
  for (auto* o : {static_cast<UIPackage::GObject*>(HULoading::ins->m__bg.get()), static_cast<UIPackage::GObject*>(HULoading::ins->m_logo.get())}) {
    EXPECT_EQ(o->scaleX(), -1);
    EXPECT_EQ(o->pivotX(), 0.5f);
  }
  HULoading::ins->m_logo->SetScaleX(1);  // something set it back
  auto first = HULoading::ins;
  HULoading::Open();
  EXPECT_EQ(HULoading::ins, first) << "one screen";
  // Open on an existing screen sets the scale to -1 whatever it was. Flipping the sign would have
  // repaired the logo but turned the untouched background from -1 back to 1.
  EXPECT_EQ(HULoading::ins->m_logo->scaleX(), -1);
  EXPECT_EQ(HULoading::ins->m__bg->scaleX(), -1) << "mirrored again, not toggled back";
}

TEST_F(LoadingScreenTest, TapsOnTheScreenRaiseReAuthAndOpenCustomerService) {
  // The Lua binding has to be registered before the script below uses it.
  RegisterXLuaEventLua();
  Lua::State lua;
  lua.DoString(R"(
    got = {}
    Halvorn.XLuaEvent.AddEvent("ReAuth", function(what) got[#got + 1] = what end)
  )");
  HULoading::Open();
  auto bg = HULoading::ins->m__monsterbg;
  // Taps are given in root coordinates, so the object's corner is converted first and half its
  // size is added to hit the middle.
  auto [x, y] = bg->LocalToRoot();
  EXPECT_TRUE(UIPackage::Stage::Tap(x + bg->width() / 2, y + bg->height() / 2));
  EXPECT_EQ(lua.DoString("return got[1]")[0].As<std::string>(), "Login");
  EXPECT_EQ(lua.DoString("return #got")[0].As<int>(), 1);
  // The customer-service button and the privacy link jump to their pages.
  auto sdk = Android::ScriptedNativeSdk::Shared();
  // The scripted SDK is shared, so calls recorded earlier are dropped before the pages are
  // collected.
  sdk->Reset();
  // No SDK start-up runs in this test, so its success is reported by hand before the jumps are
  // made.
  halvornsdk::InitSdk::CustomServiceModule().OnInitSuccess();
  auto gm = HULoading::ins->m_gmBtn;
  auto [gx, gy] = gm->LocalToRoot();
  EXPECT_TRUE(UIPackage::Stage::Tap(gx + 2, gy + 2));
  // The link is clicked directly, without the hit test that the taps above go through.
  HULoading::ins->m__clickRule->DispatchClick();
  std::vector<std::string> pages;
  for (const auto& c : sdk->CallsTo("jumpToEntry")) pages.push_back(c.ArgsText());
  EXPECT_EQ(pages, (std::vector<std::string>{"Online", "yszcFAQ"}));
  // A fresh module takes away the initialised state, which would otherwise carry over to other
  // tests.
  halvornsdk::InitSdk::CustomServiceModule() = halvornsdk::HVCustomServiceModule();
}

TEST_F(LoadingScreenTest, RetryAlertsAreOneObjectWithRealButtons) {
  HULoading::Open();
  std::vector<std::string> answers;
  HULoading::AlertRetry("first", [&] { answers.push_back("first"); });
  // The second request takes over the alert: its text replaces the first one's, and the first
  // callback is never run.
  HULoading::AlertRetry("second", [&] { answers.push_back("second"); });
  EXPECT_EQ(Alerts(), 1) << "retry alerts never stack";
  // Holding the alert keeps the object readable after it has been dismissed and disposed.
  auto alert = HULoading::CurrentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->m_titleName->text(), "Tips");
  EXPECT_EQ(alert->m_content->text(), "second");
  EXPECT_EQ(alert->m_btnLeft->title(), "Retry");
  EXPECT_EQ(alert->m_btnRight->title(), "Contact GM");
  EXPECT_FALSE(alert->m_btnNetWork->visible());
  // Buttons are named without the "m_" prefix; the false result shows that a hidden one cannot be
  // clicked.
  EXPECT_FALSE(HULoading::ClickAlertButton("btnNetWork")) << "hidden";
  EXPECT_EQ(alert->width(), UIPackage::GRoot::inst().width());
  // A tap where the Retry button is answers the alert, as ClickAlertButton does.
  auto [x, y] = alert->m_btnLeft->LocalToRoot();
  EXPECT_TRUE(UIPackage::Stage::Tap(x + 5, y + 5));
  EXPECT_EQ(answers, std::vector<std::string>{"second"}) << "the replaced request is dropped";
  EXPECT_EQ(Alerts(), 0);
  EXPECT_TRUE(alert->isDisposed());
  EXPECT_FALSE(alert->m_btnLeft->DispatchClick()) << "a disposed button takes no taps";
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(LoadingScreenTest, TheUpdateAlertOpensTheStoreAndItsCloseQuits) {
  env_->Pkg("stage", "Develop");
  env_->Pkg("config.json", R"({"Develop": {"GPStore": "https://store.example/halvorn"}})");
  // The configuration is static, so it is reset after the new files are written to make GPStore
  // come from them.
  GateConfig::ResetForTests();
  HULoading::Open();
  HULoading::AlertUpdateApp();
  HULoading::AlertUpdateApp();
  EXPECT_EQ(Alerts(), 1);
  auto alert = HULoading::CurrentAlert();
  EXPECT_EQ(alert->m_btnLeft->title(), "Update");
  EXPECT_EQ(HULoading::AlertContent(), "Go to update app!");
  // The counter belongs to the whole process, so the check is relative to its value at this point.
  const int opened = Engine::Application::openedURLCount;
  EXPECT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  EXPECT_EQ(Engine::Application::openedURLCount, opened + 1);
  EXPECT_EQ(Engine::Application::lastOpenedURL, "https://store.example/halvorn");
  // Unlike a retry alert, which goes away once answered, this one leaves the player no way on
  // without updating or quitting.
  EXPECT_EQ(Alerts(), 1) << "the update alert stays";
  EXPECT_FALSE(Engine::Application::quitRequested);
  EXPECT_TRUE(HULoading::ClickAlertButton("btnClose"));
  EXPECT_TRUE(Engine::Application::quitRequested);
  Engine::Application::quitRequested = false;
  GateConfig::ResetForTests();
}

TEST_F(LoadingScreenTest, AnEnumeratorWhoseAlertIsTakenOverEnds) {
  bool ranFirst = false, ranSecond = false;
  HULoading::Open();
  // Makes a routine factory that records whether the retry action ran. The coroutine reaches flag
  // through its closure, so the std::function has to live as long as the routine made from it.
  auto once = [](bool* flag) -> std::function<Engine::Routine()> {
    return [flag]() -> Engine::Routine {
      *flag = true;
      co_return;
    };
  };
  app_.host->StartCoroutine(HULoading::AlertRetryEnumerator("a", once(&ranFirst)));
  // A frame lets the first enumerator put up its alert before the second one takes it over.
  Frames(1);
  app_.host->StartCoroutine(HULoading::AlertRetryEnumerator("b", once(&ranSecond)));
  Frames(1);
  EXPECT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  Frames(2);
  // The click answers "b" alone. The first enumerator ends without running its action, so a
  // replaced request cannot start a second retry.
  EXPECT_FALSE(ranFirst);
  EXPECT_TRUE(ranSecond);
}

TEST_F(LoadingScreenTest, TheVietnameseChannelHasItsSplashAndNoEffectsOrPrivacyLink) {
  env_->Pkg("channel.csc", "eyJDaGFubmVsIjoic2FtcGxlX3ZuIiwiUmVzb3VyY2VzTWFyayI6InNhbXBsZSJ9");  // {"Channel":"sample_vn","ResourcesMark":"sample"}
  // Makes the SDK configuration read the channel file just written instead of keeping earlier
  // values.
  halvornsdk::SdkConfig::ResetForTests();
  HULoading::Open();
  auto& ins = HULoading::ins;
  ASSERT_TRUE(ins);
  EXPECT_EQ(HandleCount<Engine::Texture2D>("HotUpdateRes/bg_vn"), 1);
  // -1 rather than 0: the default splash was never loaded, not loaded and released.
  EXPECT_EQ(HandleCount<Engine::Texture2D>("HotUpdateRes/bg"), -1);
  EXPECT_FALSE(ins->m__clickRule->visible());
  EXPECT_EQ(ins->GetController("show")->selectedIndex(), 1);
  // The logo follows the ResourcesMark "sample", not the channel name "sample_vn".
  EXPECT_EQ(ins->m_logo->url(), "ui://HotUpdate/LOGO_sample");
  ASSERT_TRUE(ins->m_logo->texture() || ins->m_logo->contentItem()) << "the logo item of the mark";
  // As many frames as the opening test needs to see the hero, the rain and the sparkle, so their
  // absence here is not a matter of waiting too briefly.
  Frames(3);
  EXPECT_FALSE(HULoading::_spineObj);
  EXPECT_FALSE(HULoading::_effObj);
  EXPECT_EQ(ins->m__animPos->numChildren(), 0);
  HULoading::Close();
  EXPECT_EQ(HandleCount<Engine::Texture2D>("HotUpdateRes/bg_vn"), 0);
  halvornsdk::SdkConfig::ResetForTests();
}

TEST_F(LoadingScreenTest, AWhiteListedDeviceSeesSizes) {
  HULoading::Open();
  GameVersion::IsWhiteDevice = true;
  // Sizes are shown in units of 1048576 bytes with two decimals: 1572864 is 1.50M and 20971520 is
  // 20.00M.
  HULoading::SetLoadingPercent(0.5f, 1572864, 20971520);
  EXPECT_EQ(HULoading::LoadingTipUp(), "updating 1.50M/20.00M");
  EXPECT_TRUE(HULoading::ins->m_txtUp->visible());
  GameVersion::IsWhiteDevice = false;
  // The same call with the flag off shows the fraction instead: 0.5 becomes "50%" in the text and
  // 50 on the bar.
  HULoading::SetLoadingPercent(0.5f, 1572864, 20971520);
  EXPECT_EQ(HULoading::LoadingTipUp(), "updating 50%");
  EXPECT_DOUBLE_EQ(HULoading::ins->m_progressBar->value(), 50.0);
}

TEST_F(LoadingScreenTest, TheScreenFromLua) {
  RegisterHotUpdateLua();
  Lua::State lua;
  // The tip set through the Lua call is read back from the live screen's text field, which shows
  // that H.ins is the same screen that the static functions change.
  auto r = lua.DoString(R"(
    local H = Halvorn.HULoading
    H.Open()
    H.SetLoadingTipUp("up")
    local ins = H.ins
    return ins.m_txtUp.text, ins.m_progressBar.m__graphSparking ~= nil, HotUpdate.UI_Alert.URL,
           HotUpdate.UI_HotUpdate.CreateInstance().m_logo ~= nil
  )");
  EXPECT_EQ(r[0].As<std::string>(), "up");
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<std::string>(), "ui://7j8fcjo5tp5n5");
  EXPECT_TRUE(r[3].As<bool>()) << "objects Lua makes are of the binding class too";
}

}  // namespace
}  // namespace Halvorn::BundleTest
