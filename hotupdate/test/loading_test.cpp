// The loading screen's progress, milestones and tips, driven as the update flow drives them.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

#include "core/Util.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/State.h"
#include "hotupdate/LoadingTip.h"
#include "platform/engine/Application.h"
#include "resources/test/support/BundleFixture.h"
#include "sdk/InitSdk.h"

namespace Halvorn::BundleTest {
namespace {

// Drives the static HULoading and LoadingTip functions and checks what they expose: the bar's
// progress, the label, the tip, the alert and the milestone keys sent out. The fixture swaps
// InitSdk::ReportPost for a lambda that collects the "key" of each report in stages, so a test can
// compare whole sequences. The screen, the stored "Language" and the system language outlive a
// test, so SetUp and TearDown both put them back. Tests that expect an effect on the screen call
// Open first, because a closed screen ignores progress and alerts. The Lua tests reach the same
// functions through Halvorn.HULoading.
class LoadingTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    HULoading::ResetForTests();
    Util::DeletePlayerData("Language");
    Engine::Application::systemLanguage = "English";
    // Answers every report on the spot by calling done, so no network is involved. The parse
    // throws on text that is not JSON, which fails the test. The lambda holds this fixture's
    // pointer and must not stay installed after the test.
    halvornsdk::InitSdk::ReportPost = [this](const std::string&, const std::string& json, std::function<void()> done) {
      auto body = nlohmann::json::parse(json);
      stages.push_back(body["key"]);
      done();
    };
  }
  void TearDown() override {
    halvornsdk::InitSdk::ReportPost = halvornsdk::InitSdk::PostWithNetworkManager;
    HULoading::ResetForTests();
    Util::DeletePlayerData("Language");
    Engine::Application::systemLanguage = "English";
    BundleFixture::TearDown();
  }
  void WriteTips(const std::string& json) { TestSupport::WriteRaw(env_->pkg + "/configI18nLoadingtips", json); }

  // Keys in the order they were reported, with repeats kept, so a milestone sent twice shows up in
  // the size.
  std::vector<std::string> stages;
};

TEST_F(LoadingTest, MilestonesReportedOnceEachPerOpening) {
  HULoading::Open();
  // 0.05 is 5%, which rounds down to milestone 0, and 0.15 rounds down to 10. The repeated 0.15
  // adds nothing, and the jump to 1.0 reports 100 without the 20 to 90 it passed over.
  for (float p : {0.05f, 0.15f, 0.15f, 1.0f}) HULoading::SetLoadingPercent(p, 0, 0);
  EXPECT_EQ(stages, (std::vector<std::string>{"resource_update_0per", "resource_update_10per", "resource_update_100per"}));
  // SetLoadingPercent takes a fraction of 1, while Progress reads on a scale of 0 to 100.
  EXPECT_DOUBLE_EQ(HULoading::Progress(), 100.0);
  EXPECT_EQ(HULoading::LoadingTipUp(), "updating 100%");
  HULoading::SetLoadingPercent(1.2f, 0, 0);  // beyond 100: 100 was reported already
  EXPECT_EQ(stages.size(), 3u);
  HULoading::Close();
  HULoading::SetLoadingPercent(0.5f, 0, 0);  // closed: nothing
  EXPECT_EQ(stages.size(), 3u);
  HULoading::Open();
  HULoading::SetLoadingPercent(0.05f, 0, 0);  // a new opening reports again
  EXPECT_EQ(stages.back(), "resource_update_0per");
  EXPECT_EQ(stages.size(), 4u);
}

TEST_F(LoadingTest, TransferAndCheckWithNoTotalReadAsComplete) {
  HULoading::Open();
  HULoading::SetTransferPercent(3, 4);
  EXPECT_DOUBLE_EQ(HULoading::Progress(), 75.0);
  EXPECT_EQ(HULoading::LoadingTipUp(), "transfer 3/4");
  // Zero of zero has no ratio to take. It counts as finished, so an empty transfer fills the bar.
  HULoading::SetTransferPercent(0, 0);
  EXPECT_DOUBLE_EQ(HULoading::Progress(), 100.0);
  // One of three is 33.3%, and the label drops the fraction.
  HULoading::SetFileCheckPercent(1, 3);
  EXPECT_EQ(HULoading::LoadingTipUp(), "checking 33%");
  // The label last read 33%, so the 100 below comes from this call and not from the empty transfer
  // before it.
  HULoading::SetFileCheckPercent(0, 0);
  EXPECT_EQ(HULoading::LoadingTipUp(), "checking 100%");
  EXPECT_DOUBLE_EQ(HULoading::Progress(), 100.0);
}

TEST_F(LoadingTest, OpenedTwiceIsOneScreen) {
  HULoading::Open();
  // Moves the bar to 50 before the second Open, a mark that a rebuilt screen would lose.
  HULoading::SetTransferPercent(1, 2);
  HULoading::Open();
  EXPECT_TRUE(HULoading::IsOpen());
  EXPECT_DOUBLE_EQ(HULoading::Progress(), 50.0);  // the open screen is kept as it is
}

TEST_F(LoadingTest, RetryAlertAnswersOnceAndNeverOnAClosedScreen) {
  int answers = 0;
  // With the screen closed the alert is dropped whole: no text, no button to tap, and the callback
  // is not run either, as the count of 0 further down confirms.
  HULoading::AlertRetry("no gate", [&] { ++answers; });
  EXPECT_EQ(HULoading::AlertContent(), "");
  EXPECT_FALSE(HULoading::ClickAlertButton("btnLeft"));

  HULoading::Open();
  HULoading::AlertRetry("no gate", [&] { ++answers; });
  EXPECT_EQ(HULoading::AlertContent(), "no gate");
  // The result says that there was a button to tap, not that the alert was answered: it is true
  // here while answers stays 0.
  EXPECT_TRUE(HULoading::ClickAlertButton("btnRight"));  // contact GM leaves the alert
  EXPECT_EQ(answers, 0);
  // Closing the alert counts as its answer, so the callback runs and the text goes.
  EXPECT_TRUE(HULoading::ClickAlertButton("btnClose"));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(HULoading::AlertContent(), "");
  EXPECT_FALSE(HULoading::ClickAlertButton("btnLeft"));  // gone: a second tap answers nothing
  EXPECT_EQ(answers, 1);

  // This alert takes no callback. It is raised to show that Close removes a waiting alert along
  // with the screen.
  HULoading::AlertUpdateApp();
  EXPECT_EQ(HULoading::AlertContent(), "Go to update app!");
  HULoading::Close();
  EXPECT_EQ(HULoading::AlertContent(), "");
}

TEST_F(LoadingTest, FormatsPercentAndSize) {
  struct Case {
    float a, b;
    const char* text;
  };
  // 99.9 is cut to 99 and not rounded, so "100%" shows only when the work is complete.
  EXPECT_EQ(HULoading::formatPercent(0.999f), "99%");
  EXPECT_EQ(HULoading::formatPercent(1.0f), "100%");
  // Both numbers are printed in one shared unit. 524288 / 1024 is 512 and 1048576 / 1024 is 1024,
  // so a total of one full mebibyte still reads 1024.00K beside it.
  for (const Case& c : {Case{1.5f * 1048576, 20.0f * 1048576, "1.50M/20.00M"}, Case{512, 1000, "512.00B/1000.00B"},
                        Case{524288, 1048576, "512.00K/1024.00K"}})
    EXPECT_EQ(HULoading::formatSize(c.a, c.b), c.text);
}

TEST_F(LoadingTest, TipsInTheUserLanguageWithReplacementAndNoFallback) {
  WriteTips(R"([{"id":"check_version","en":"Checking","bi":"Memeriksa","ar":"تحقق"},
               {"id":"init_game","cn":"进入"},
               {"id":"check_version","en":"Checking version","bi":"Memeriksa versi"}])");
  // pref is the stored "Language", with empty meaning none is stored; system is the engine's
  // language name; tip is the text expected for id.
  struct Case {
    std::string pref, system, id, tip;
  };
  // A stored preference that is a known code wins over the system language, as "ar" does on an
  // English system; otherwise the system language decides. Rows with the same id are not merged
  // column by column: the last one stands alone.
  const Case cases[] = {
      {"", "English", "check_version", "Checking version"},  // a later row replaces the earlier
      {"bi", "Indonesian", "check_version", "Memeriksa versi"},  // "bi" is no code; "id" becomes "bi"
      {"ar", "English", "check_version", "check_version"},  // the replacing row has no "ar": no fallback
      {"xx", "Klingon", "check_version", "Checking version"},  // unknown system language: "en"
      {"", "English", "init_game", "init_game"},  // no column for the language: the id
      {"", "English", "no_such_tip", "no_such_tip"},
      {"", "English", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pref + "/" + c.system + "/" + c.id);
    // Deleting the key tests a missing preference, which is not the same as an empty one, and
    // clears what the previous case stored.
    if (c.pref.empty())
      Util::DeletePlayerData("Language");
    else
      Util::SetPlayerData("Language", c.pref);
    Engine::Application::systemLanguage = c.system;
    EXPECT_EQ(LoadingTip::GetTip(c.id), c.tip);
  }
  Util::SetPlayerData("Language", "en");
  HULoading::Open();
  // Takes an id, while LoadingTip() gives back the text in the user's language.
  HULoading::SetLoadingTip("check_version");
  EXPECT_EQ(HULoading::LoadingTip(), "Checking version");
}

TEST_F(LoadingTest, LuaSurface) {
  // Registration comes before the Lua state is created, an order each Lua test here keeps.
  RegisterHotUpdateLua();
  Lua::State lua;
  auto r = lua.DoString(R"(
    local H = Halvorn.HULoading
    H.Open()
    H.SetTransferPercent(1, 4)
    H.SetLoadingPercent(0.25, 10, 40)
    return H.IsOpen(), H.Progress(), H.formatPercent(0.5), H.formatSize(512, 1000), H.packageAdded
  )");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_DOUBLE_EQ(r[1].As<double>(), 25.0);
  EXPECT_EQ(r[2].As<std::string>(), "50%");
  EXPECT_EQ(r[3].As<std::string>(), "512.00B/1000.00B");
  EXPECT_TRUE(r[4].As<bool>());
  // 25% rounds down to milestone 20; 0 and 10 were passed over and are not reported.
  EXPECT_EQ(stages, std::vector<std::string>{"resource_update_20per"});
}

// Progress from Lua may be anything: out of range or NaN it reads as its nearest end (NaN as 0),
// and each milestone is reported once per opening however often it comes.
TEST_F(LoadingTest, ProgressOutOfRangeFromLuaIsClamped) {
  RegisterHotUpdateLua();
  Lua::State lua;
  lua.DoString("Halvorn.HULoading.Open()");
  struct Case {
    const char* lua;  // the percent as Lua passes it
    const char* label;
    double bar;
  };
  // 1e30 is far beyond any int, and converting such a float or a NaN to an integer is undefined in
  // C++, so the value has to be limited before it is converted.
  const Case cases[] = {{"0/0", "updating 0%", 0},        {"-4", "updating 0%", 0},     {"1e30", "updating 100%", 100},
                        {"1e30", "updating 100%", 100},    {"1.5", "updating 100%", 100}, {"-0.4", "updating 0%", 0},
                        {"math.huge", "updating 100%", 100}, {"-math.huge", "updating 0%", 0}, {"0.25", "updating 25%", 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lua);
    // The case is pasted in as Lua source, so Lua itself evaluates 0/0 and math.huge and passes on
    // the resulting numbers.
    lua.DoString(std::string("Halvorn.HULoading.SetLoadingPercent(") + c.lua + ", 0, 0)");
    EXPECT_EQ(HULoading::LoadingTipUp(), c.label);
    EXPECT_NEAR(HULoading::Progress(), c.bar, 1e-4);
  }
  auto r = lua.DoString(R"(
    local H = Halvorn.HULoading
    return H.formatPercent(0/0), H.formatPercent(1e30), H.formatPercent(-1e30), H.formatPercent(0.5)
  )");
  EXPECT_EQ(r[0].As<std::string>(), "0%");
  EXPECT_EQ(r[1].As<std::string>(), "100%");
  EXPECT_EQ(r[2].As<std::string>(), "0%");
  EXPECT_EQ(r[3].As<std::string>(), "50%");
  // Keys come in order of arrival, not of size: NaN gives 0, 1e30 gives 100, and the closing 0.25
  // gives 20 even after 100.
  EXPECT_EQ(stages, (std::vector<std::string>{"resource_update_0per", "resource_update_100per", "resource_update_20per"}));
}

// Any fraction: every milestone once, each one a key of 0..100 in steps of 10.
TEST_F(LoadingTest, MilestonesOfRandomProgressAreInRangeAndOnce) {
  // A fixed seed lets a failing sequence be repeated.
  std::mt19937 rng(37);
  // Only a sixth of this range lies between 0 and 1, so most draws test the limits.
  std::uniform_real_distribution<double> wide(-3.0, 3.0);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (int round = 0; round < 50; ++round) {
    // The record of milestones already sent belongs to the caller here. A new map each round acts
    // as a new opening, and stages is emptied with it.
    std::map<int32_t, bool> reported;
    stages.clear();
    for (int i = 0; i < 40; ++i) {
      // Every seventh step takes a special value: i = 0, 7, 14, 21, 28 use all five in turn, and
      // 35 starts again with NaN.
      const float p = i % 7 == 0 ? specials[(i / 7) % 5] : static_cast<float>(wide(rng));
      HULoading::reportProgress(reported, p);
      const std::string label = HULoading::formatPercent(p);
      // stoi stops at the percent sign, so the label is rebuilt from the number below to catch
      // stray characters.
      const int pct = std::stoi(label);
      EXPECT_TRUE(pct >= 0 && pct <= 100 && label == std::to_string(pct) + "%") << p << " " << label;
    }
    std::set<std::string> once(stages.begin(), stages.end());
    EXPECT_EQ(once.size(), stages.size());
    for (const auto& s : stages) {
      // Ends the test on a wrong prefix, since the substr and stoi after it could throw on such a
      // key.
      ASSERT_EQ(s.rfind("resource_update_", 0), 0u) << s;
      // The prefix is 16 characters long, so the number starts at index 16, and stoi stops at
      // "per".
      const int key = std::stoi(s.substr(16));
      EXPECT_TRUE(key >= 0 && key <= 100 && key % 10 == 0 && s == "resource_update_" + std::to_string(key) + "per")
          << s;
    }
  }
}

TEST_F(LoadingTest, ReadJsonTakesOnlyArrays) {
  // Valid JSON, but an object is no list of rows. It gives an empty result, just as broken text
  // does, and does not throw.
  EXPECT_FALSE(LoadingTip::ReadJson(R"({"id":"x"})"));
  EXPECT_FALSE(LoadingTip::ReadJson("not json"));
  auto rows = LoadingTip::ReadJson(R"([{"id":"a","n":3}])");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // The number 3 comes back as the text "3", since columns are held as strings.
  EXPECT_EQ((*rows)[0].at("n"), "3");
  // A missing table leaves every tip as its id.
  EXPECT_EQ(LoadingTip::GetTip("check_version"), "check_version");
}

}  // namespace
}  // namespace Halvorn::BundleTest
