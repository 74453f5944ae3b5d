// Preference wrappers, platform flags, time stamps and forwarding switches.
#include <gtest/gtest.h>

#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/PlayerPrefs.h"

namespace Halvorn {
namespace {

using namespace std::chrono;

// PlayerPrefs is shared by the whole process. Clearing it before each test keeps foreign keys from
// affecting the HasKey checks, and clearing it after leaves nothing for later suites.
class UtilPrefs : public ::testing::Test {
 protected:
  void SetUp() override { Engine::PlayerPrefs::DeleteAll(); }
  void TearDown() override { Engine::PlayerPrefs::DeleteAll(); }
};

TEST_F(UtilPrefs, GetPlayerDataStoresOnlyAUsefulDefault) {
  // For an absent key, an empty default and no default at all behave alike: the result is empty
  // text and no key is created. A default with text in it is written to the preferences by the
  // read itself, as "en" is below.
  EXPECT_EQ(Util::GetPlayerData("missing", ""), "");
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("missing"));
  EXPECT_EQ(Util::GetPlayerData("missing", std::nullopt), "");
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("missing"));
  EXPECT_EQ(Util::GetPlayerData("lang", "en"), "en");
  EXPECT_EQ(Engine::PlayerPrefs::GetString("lang"), "en");
  EXPECT_EQ(Util::GetPlayerData("lang", "fr"), "en");  // a stored value wins over the default
}

TEST_F(UtilPrefs, SetDeleteAndClean) {
  Util::SetPlayerData("UDC_UserId", "42");
  Util::SetPlayerData("UDC_ServerId", "7");
  Util::SetPlayerData("empty", "");
  EXPECT_EQ(Util::GetPlayerData("UDC_UserId", "x"), "42");
  EXPECT_EQ(Util::GetPlayerData("empty", "x"), "");  // stored empty text is a value
  // Only one of the two UDC keys is deleted by name, which leaves the other as proof that
  // CleanPlayerData removes keys too.
  Util::DeletePlayerData("UDC_UserId");
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("UDC_UserId"));
  Util::CleanPlayerData();
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("UDC_ServerId"));
}

TEST(UtilPlatform, FlagsAreThoseOfTheAndroidBuild) {
  EXPECT_FALSE(Util::IsEditor());
  EXPECT_TRUE(Util::IsAndroid());
  EXPECT_FALSE(Util::IsWin());
  EXPECT_FALSE(Util::IsIos());
  EXPECT_EQ(Util::ModeInfo(), "");
}

TEST(UtilPlatform, PlatformTextFollowsTheRunningPlatform) {
  using P = Engine::RuntimePlatform;
  // The platform is a static that other tests read as well, so it is put back after the loop.
  // EXPECT does not leave the function on a mismatch, so the restore is still reached.
  const auto saved = Engine::Application::platform;
  // The last two entries cover platforms without a text of their own, for which the result is
  // empty.
  const std::pair<P, const char*> cases[] = {{P::Android, "ANDROID"},          {P::WindowsPlayer, "WINDOWS"},
                                             {P::IPhonePlayer, "IPHONE"},      {P::WindowsEditor, "EDITOR_WINDOWS"},
                                             {P::OSXEditor, ""},               {P::LinuxPlayer, ""}};
  for (const auto& [platform, text] : cases) {
    Engine::Application::platform = platform;
    EXPECT_EQ(Util::GetPlayformStr(), text);
  }
  Engine::Application::platform = saved;
}

TEST(UtilPlatform, PlatformUrlIsTheDocumentFolder) {
  const auto saved = Engine::Application::persistentDataPath;
  Engine::Application::persistentDataPath = "/data/user/0/com.halvorn.game/files";
  EXPECT_EQ(Util::GetPlatformUrl(), "/data/user/0/com.halvorn.game/files");
  Engine::Application::persistentDataPath = saved;
}

TEST(UtilPlatform, BaseVersionTable) {
  // The version is cut before its second dot, and a text with just one dot comes back whole, even
  // "1." with nothing behind it. Without a dot there is no base version, and the call throws
  // std::out_of_range.
  const std::pair<const char*, const char*> cases[] = {
      {"1.2.3", "1.2"}, {"1.2", "1.2"}, {"1.2.3.4", "1.2"}, {"10.20.30", "10.20"}, {"1.", "1."}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Util::GetBaseVersion(in), out) << in;
  EXPECT_THROW(Util::GetBaseVersion("12"), std::out_of_range);
  EXPECT_THROW(Util::GetBaseVersion(""), std::out_of_range);
}

class UtilTime : public ::testing::Test {
 protected:
  // Freezes Util's clock at the given time. The lambda holds the value by copy because it is
  // called after At has returned.
  void At(nanoseconds sinceEpoch) {
    // The explicit cast is needed because system_clock may tick more coarsely than nanoseconds,
    // and chrono does not convert to a coarser unit implicitly.
    Util::Clock = [sinceEpoch] { return system_clock::time_point(duration_cast<system_clock::duration>(sinceEpoch)); };
  }
  // An empty Clock makes Util read the system clock again, which UtilTimeLive relies on.
  void TearDown() override { Util::Clock = nullptr; }
};

TEST_F(UtilTime, TimestampRoundsHalfToEven) {
  // An exact half goes to the even second: ...000.5 stays at ...000, while ...001.5 becomes
  // ...002. The next two rows lie one nanosecond to either side of a half and must go to the
  // nearer second.
  struct Case {
    int64_t ns;
    int64_t seconds;
  } cases[] = {
      {1'700'000'000'500'000'000, 1'700'000'000},  // N even: a half stays
      {1'700'000'001'500'000'000, 1'700'000'002},  // N odd: a half goes up
      {1'700'000'001'499'999'999, 1'700'000'001},
      {1'700'000'000'500'000'001, 1'700'000'001},
      {0, 0},
  };
  for (const auto& c : cases) {
    At(nanoseconds(c.ns));
    EXPECT_EQ(Util::GetTimestamp(), c.seconds) << c.ns;
  }
}

TEST_F(UtilTime, MillisecondsAreTruncatedAndBothFormsAgree) {
  // The fraction is 123.999999 ms, so rounding would give 124 and only truncation gives 123.
  At(nanoseconds(1'700'000'000'123'999'999));
  EXPECT_EQ(Util::GetTime(), 1'700'000'000'123);
  EXPECT_EQ(Util::GetNowMS(), Util::GetTime());
}

TEST(UtilTimeLive, FollowsTheSystemClock) {
  // The reading is bracketed by two direct ones, since a comparison for equality could fail
  // whenever a millisecond passes between the calls.
  const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const int64_t t = Util::GetTime();
  const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);
}

TEST(UtilForwarding, SwitchesReachTheirHooks) {
  int interval = 0;
  std::vector<bool> enabled, global;
  int downloads = 0;
  // The hooks are given by position: interval, enabled, global enabled, download. They capture
  // this test's locals by reference, so they must be removed before the test returns, which the
  // last line does.
  Util::Forwarding = {[&](int v) { interval = v; }, [&](bool v) { enabled.push_back(v); },
                      [&](bool v) { global.push_back(v); }, [&] { ++downloads; }};
  Util::SetRenderFrameInterval(3);
  Util::SenRenderFrameEnabled(true);
  Util::SenRenderFrameEnabled(false);
  Util::SetRenderFrameGlobalEnabled(true);
  Util::DownloadAllDynamicFiles();
  EXPECT_EQ(interval, 3);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
  EXPECT_EQ(global, std::vector<bool>{true});
  EXPECT_EQ(downloads, 1);
  Util::Forwarding = {};
}

TEST(UtilForwarding, AnUnsetHookSaysSo) {
  Util::Forwarding = {};
  Engine::LogCapture log;
  // A call without a hook does not throw but logs one warning that names the function.
  Util::SetRenderFrameInterval(2);
  EXPECT_EQ(log.Count("Util.SetRenderFrameInterval", Engine::LogType::Warning), 1);
}

}  // namespace
}  // namespace Halvorn
