/*
 * Checks InitSdk requests from the call down to the recorded Java method, along with what they
 * leave in the log. Answers coming back are simulated by calling the On... methods directly, which
 * store state, raise Lua events or run a pending callback. Several of these values are static, so
 * the tests that set them also have to leave them empty. GameCenterManager is tested apart from
 * InitSdk, with a fake social platform that decides when sign-in completes.
 */
#include <gtest/gtest.h>

#include "luaenv/XLuaEvent.h"
#include "platform/lua/State.h"
#include "sdk/GameCenterManager.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkLua.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class InitSdkRequestsTest : public test::SdkFixture {};

TEST_F(InitSdkRequestsTest, RequestsWithoutAnAnswerReachTheirJavaMethod) {
  // The Java names and arguments are not always those of the C++ call: QRCodeScan puts a 0 in
  // front of its two texts, and SelectPic turns its false into 2.
  struct Case {
    const char* name;
    std::function<void()> request;
    const char* java;
    const char* args;
  } cases[] = {
      {"BindEmail", [] { InitSdk::BindEmail("acc", "a@b.c", "pw", "123"); }, "bindEmail", "acc, a@b.c, pw, 123"},
      {"UnBindEmail", [] { InitSdk::UnBindEmail("tok"); }, "unBindEmail", "tok"},
      {"JumpStore", [] { InitSdk::JumpStore("com.x"); }, "jumpGooglePlayStore", "com.x"},
      {"firebaseEvent", [] { InitSdk::firebaseEvent("e", "k", "v"); }, "requestFireBaseEvent", "e, k, v"},
      {"openQuesitonWeb", [] { InitSdk::openQuesitonWeb(); }, "requestOpenWebView", ""},
      {"StartAuthRealName", [] { InitSdk::StartAuthRealName("https://h/p?t=1"); }, "startAuthRealName",
       "https://h/p?t=1"},
      {"QRCodeScan", [] { InitSdk::QRCodeScan("r1", "Name"); }, "qrCodeScan", "0, r1, Name"},
      {"SocialShare", [] { InitSdk::SocialShare("fb", 2, "/p.png", "hi"); }, "share", "fb, 2, /p.png, hi"},
      {"SelectPic gallery", [] { InitSdk::SelectPic(false); }, "selectImage", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sdk->ClearCalls();
    c.request();
    EXPECT_EQ(CallsTo(c.java), std::vector<std::string>{c.args});
  }
  EXPECT_TRUE(log.Contains("JumpStore com.x"));
  // The log hides what follows the question mark, while the Java method above received the whole
  // address.
  EXPECT_TRUE(log.Contains("StartAuthRealName https://h/p?***"));
}

TEST_F(InitSdkRequestsTest, DebugLinesKeepCredentialsAndPaymentDataOut) {
  // These calls pass distinctive values as credentials and payment data, so that the search below
  // can find a leak in any log line.
  InitSdk::LoginByEmail("mail@example.org", "hunter2");
  InitSdk::GetEmailCode("mail@example.org", "de");
  InitSdk::VerifyEmailCode("mail@example.org", "778899");
  InitSdk::UpdatePwdbyEmail("auth-tok", "hunter2");
  InitSdk::BindEmail("acc", "mail@example.org", "hunter2", "778899");
  InitSdk::RequestSDKRcharge("R1", "Role", "9", "S1", "gem_1", "order-secret", "payload-secret", 0);
  InitSdk::LaunchHalvPay(R"({"sign":"pay-secret"})");
  // The mask replaces the value but keeps its label, and harmless fields such as the language or
  // product id stay readable.
  EXPECT_TRUE(log.Contains("GetEmailCode email: *** language: de"));
  EXPECT_TRUE(log.Contains("productId: gem_1"));
  // Searches each recorded line for each secret, not just the lines these methods are expected to
  // write.
  for (const auto& e : log.Entries())
    for (const char* secret :
         {"mail@example.org", "hunter2", "778899", "auth-tok", "order-secret", "payload-secret", "pay-secret"})
      EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
  // Masking affects the log alone: the native call still gets the real order id.
  EXPECT_EQ(CallsTo("requestPay"), std::vector<std::string>{"gem_1, order-secret, S1, R1"});
}

TEST_F(InitSdkRequestsTest, AdNetworkNeedsItsGameId) {
  // A missing key and an empty value both prevent the start, and the similar GameId is not
  // accepted in its place.
  for (const char* json : {R"({"GameId":"1"})", R"({"AdNetworkGameId":""})"}) {
    test::WriteChannel(json);
    InitSdk::InitAdNetworkSDK(true, false);
    EXPECT_TRUE(CallsTo("initAdNetwork").empty()) << json;
  }
  // The channel data is read anew on each call, so the id written now takes effect without a
  // restart.
  test::WriteChannel(R"({"AdNetworkGameId":"ad-7"})");
  InitSdk::InitAdNetworkSDK(true, false);
  EXPECT_EQ(CallsTo("initAdNetwork"), std::vector<std::string>{"ad-7, true, false"});
}

TEST_F(InitSdkRequestsTest, StateMembersAndGameCentreFromLua) {
  RegisterSdkLua();
  Lua::State lua;
  // Static and possibly set by an earlier test; the script's first read expects it empty.
  InitSdk::_iOSStorefrontInfo.clear();
  lua.DoString("got = {}");
  // Each handler puts its event name before the value, so the joined list shows which events fired
  // and in what order. Score and progress reports have no handler here.
  for (const char* name : {"OnStorefrontInfo", "OnHandleAuthenticated", "SetToken"})
    Halvorn::XLuaEvent::AddEvent(
        name, lua.DoString(std::string("return function(a) got[#got + 1] = '") + name + "=' .. tostring(a) end")[0]
                  .As<Lua::Function>());
  // Reads the storefront and sign-in state before the matching answers arrive, so the results show
  // both the state before and the change after.
  auto r = lua.DoString(R"(
    local I = halvornsdk.InitSdk
    local before = I.GetiOSStoreFrontInfo()
    I.OnStorefrontInfo("FR")
    I.SetIDFA("idfa-1")
    I.Authenticate()
    I.ShowAchievementsUI(); I.ShowLeaderboardUI(); I.ReportScore("board", 5); I.ReportProgress("ach", 12.5)
    I.OnHandleScoreReported(true); I.OnHandleProgressReported(true)
    local authed = I.IsGameCenterAuthenticated()
    I.OnHandleAuthenticated(true)
    I.OnFirebaseToken("tk")
    I.SetLocalLanguage("de"); I.QuitAccount(); I.SaveEmailToFirebase("{}")
    return before, I.GetiOSStoreFrontInfo(), authed, I.CanUseGameCenter(), I.SkipDMACheck(), table.concat(got, ",")
  )");
  EXPECT_EQ(r[0].As<std::string>(), "");
  EXPECT_EQ(r[1].As<std::string>(), "FR");
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_TRUE(r[4].As<bool>());
  // The Firebase token arrives under the event name SetToken, unlike the other two, which keep
  // their method's name.
  EXPECT_EQ(r[5].As<std::string>(), "OnStorefrontInfo=FR,OnHandleAuthenticated=true,SetToken=tk");
  EXPECT_EQ(InitSdk::_iOSIDFA, "idfa-1");
  // None of the calls in the script may reach the native side, including the game centre and
  // account ones.
  EXPECT_TRUE(sdk->Calls().empty());
  // Drops the handlers while their Lua state is still alive, then empties the static values for
  // the next test.
  Halvorn::XLuaEvent::Clear();
  InitSdk::_iOSIDFA.clear();
  InitSdk::_iOSStorefrontInfo.clear();
}

TEST_F(InitSdkRequestsTest, TheNetworkDiagnosisAnswerRunsThePendingCallbackOnce) {
  int runs = 0;
  // Sets the state of a running diagnosis by hand, so no native request is needed. The second
  // answer finds no callback and must do nothing.
  InitSdk::_testUrl = "https://example.invalid";
  InitSdk::_onNetDiagnoFinished = [&] { ++runs; };
  InitSdk::OnNetDiagnoFinished("{}");
  InitSdk::OnNetDiagnoFinished("{}");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(InitSdk::_testUrl.empty());
}

// The manager as it behaves when a social platform drives it (not on Android).
class FakeSocial : public GameCenterManager::SocialPlatform {
 public:
  GameCenterManager::LocalUser user{"Ann", "G:1", false, false};
  // Holds the sign-in callback until the test calls it, which separates asking for sign-in from
  // its result.
  std::function<void(bool)> pendingAuth;
  std::vector<std::string> calls;
  const GameCenterManager::LocalUser& localUser() const override { return user; }
  void Authenticate(std::function<void(bool)> done) override { pendingAuth = std::move(done); }
  void ShowAchievementsUI() override { calls.push_back("achievements"); }
  void ShowLeaderboardUI() override { calls.push_back("leaderboard"); }
  // Reports answer at once, this one with success and progress with failure, so both outcomes pass
  // through the manager's handlers.
  void ReportScore(int64_t score, const std::string& board, std::function<void(bool)> done) override {
    calls.push_back("score " + board + " " + std::to_string(score));
    done(true);
  }
  void ReportProgress(const std::string& a, double p, std::function<void(bool)> done) override {
    // The percentage is cut to a whole number, so 50.0 is recorded as 50.
    calls.push_back("progress " + a + " " + std::to_string(static_cast<int>(p)));
    done(false);
  }
};

TEST_F(InitSdkRequestsTest, GameCenterManagerSignsInThroughItsSocialPlatform) {
  GameCenterManager m;
  m.Authenticate();  // no platform: nothing
  EXPECT_FALSE(m.GameCenterState);
  auto social = std::make_shared<FakeSocial>();
  m.social = social;
  m.ShowAchievementsUI();
  m.ReportScore("b", 3);
  EXPECT_TRUE(social->calls.empty());  // signed out: nothing reaches the platform
  m.Authenticate();
  // Calling an empty std::function would throw, so the test stops here if the manager did not pass
  // its callback on.
  ASSERT_TRUE(social->pendingAuth);
  // The user is marked as signed in before the answer, so the manager's handler already sees the
  // new state when it takes over name and id.
  social->user.authenticated = true;
  social->pendingAuth(true);
  EXPECT_TRUE(m.GameCenterState);
  EXPECT_EQ(m.userName, "Ann");
  EXPECT_EQ(m.id, "G:1");
  // Emptied so that a second sign-in request would show up as a newly stored callback.
  social->pendingAuth = nullptr;
  m.Authenticate();  // already signed in
  EXPECT_FALSE(social->pendingAuth);
  m.ShowAchievementsUI();
  m.ShowLeaderboardUI();
  m.ReportScore("b", 3);
  m.ReportProgress("a", 50.0);
  EXPECT_EQ(social->calls, (std::vector<std::string>{"achievements", "leaderboard", "score b 3", "progress a 50"}));
  EXPECT_TRUE(log.Contains("*** HandleAuthenticated: success = True"));
  EXPECT_TRUE(log.Contains("*** ReportScore: success = b 3"));
  EXPECT_TRUE(log.Contains("*** HandleProgressReported: success = False"));
  // A failed answer takes the signed-in state away again, even after an earlier success.
  m.HandleAuthenticated(false);
  EXPECT_FALSE(m.GameCenterState);
}

}  // namespace
}  // namespace halvornsdk
