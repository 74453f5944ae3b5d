#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/lua/State.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/SdkLua.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class LossTrackTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    InitSdk::ReportGateUrl = [] { return std::string("http://127.0.0.1:1/gate"); };
    InitSdk::ReportPost = [this](const std::string& url, const std::string& json, std::function<void()> done) {
      urls.push_back(url);
      bodies.push_back(json);
      done();
    };
    InitSdk::LocalVersion.clear();
    InitSdk::PkgVersion.clear();
  }
  void TearDown() override {
    InitSdk::ReportGateUrl = nullptr;
    InitSdk::ReportPost = InitSdk::PostWithNetworkManager;
    SdkFixture::TearDown();
  }
  nlohmann::ordered_json Body(size_t i) { return nlohmann::ordered_json::parse(bodies.at(i)); }
  // Names of the analytics events sent with identity attributes (name and attribute JSON).
  std::vector<std::string> WithAttributes() {
    std::vector<std::string> names;
    for (const auto& c : sdk->CallsTo("trackEvent"))
      if (c.args.size() == 2 && std::get<std::string>(c.args[0]) != "login_process")
        names.push_back(std::get<std::string>(c.args[0]));
    return names;
  }

  std::vector<std::string> urls;
  std::vector<std::string> bodies;
};

TEST_F(LossTrackTest, StageGoesToTheGateAndToAnalytics) {
  InitSdk::BundleId = "com.halvorn.sample";
  LossTrack::Add(LossReason::check_update_begin, "2");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(urls[0], "http://127.0.0.1:1/gate/auth/reportevent");
  auto body = Body(0);
  std::vector<std::string> members;
  for (auto it = body.begin(); it != body.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"device_id", "app_version", "pkg_version", "player_id", "server_id",
                                               "event", "key", "value", "package_name"}));
  EXPECT_EQ(body["event"], "custom_loss");
  EXPECT_EQ(body["key"], "check_update_begin");
  EXPECT_EQ(body["value"], "2");
  EXPECT_EQ(body["player_id"], "");
  EXPECT_EQ(body["server_id"], "");
  EXPECT_EQ(body["app_version"], "");  // the update flow has not set the versions yet
  EXPECT_EQ(body["pkg_version"], "");
  EXPECT_EQ(body["package_name"], "com.halvorn.sample");
  EXPECT_EQ(body["device_id"], InitSdk::GetDeviceId());
  // A filtered stage: identity attributes instead of key and value.
  EXPECT_EQ(WithAttributes(), std::vector<std::string>{"check_update_begin"});
}

TEST_F(LossTrackTest, ProgressStagesOnlyFilteredOnesGetAttributes) {
  struct Case {
    std::string stage;
    bool filtered;
  };
  for (const Case& c : {Case{"resource_update_40per", false}, Case{"resource_update_30per", true}}) {
    SCOPED_TRACE(c.stage);
    sdk->ClearCalls();
    bodies.clear();
    LossTrack::Add(c.stage, "2");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(Body(0)["key"], c.stage);
    EXPECT_EQ(WithAttributes().size(), c.filtered ? 1u : 0u);
    auto plain = sdk->CallsTo("trackEvent");
    bool sentPlain = false;
    for (const auto& call : plain)
      if (call.args.size() == 3 && std::get<std::string>(call.args[0]) == c.stage) {
        sentPlain = true;
        EXPECT_EQ(std::get<std::string>(call.args[1]), c.stage);
        EXPECT_EQ(std::get<std::string>(call.args[2]), "2");
      }
    EXPECT_EQ(sentPlain, !c.filtered);
  }
}

TEST_F(LossTrackTest, FunnelStagesInOrder) {
  for (int32_t i = 0; i < kLossReasonCount; ++i) LossTrack::Add(static_cast<LossReason>(i), "2");
  ASSERT_EQ(bodies.size(), static_cast<size_t>(kLossReasonCount));
  EXPECT_EQ(Body(0)["key"], "prepare_first_launch_begin");
  EXPECT_EQ(Body(12)["key"], "download_pre_hotupdate_version_list");
  EXPECT_EQ(Body(21)["key"], "resource_decompression1_30per");
  EXPECT_EQ(Body(30)["key"], "transfer_pre_release_resource_end");
  EXPECT_STREQ(LossReasonName(static_cast<LossReason>(31)), "");
  // The login-step funnel de-duplicates its own step.
  LossTrack::Add(LossReason::check_update_begin, "2");
  int steps = 0;
  for (const auto& c : sdk->CallsTo("trackEvent"))
    if (std::get<std::string>(c.args[0]) == "login_process" &&
        nlohmann::json::parse(std::get<std::string>(c.args[1]))["step"] == "15_check_update_begin")
      ++steps;
  EXPECT_EQ(steps, 1);
}

TEST_F(LossTrackTest, AddEventIsAServerReportOnly) {
  LossTrack::AddEvent("connect_gate", "gate.example", "");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(Body(0)["event"], "connect_gate");
  EXPECT_EQ(Body(0)["key"], "gate.example");
  EXPECT_TRUE(sdk->CallsTo("trackEvent").empty());
}

TEST_F(LossTrackTest, CompletionLinesAndNoCredentialInTheClear) {
  test::SetProduction(false);
  InitSdk::TrackGameEvent("login", "gate", "", "p1", "s1");
  EXPECT_TRUE(log.Contains("Report Event: login gate"));
  EXPECT_FALSE(log.Contains("Report Value: "));
  InitSdk::TrackGameEvent("login", "gate", R"({"token":"tk-secret-1","uid":"7"})", "p1", "s1");
  EXPECT_EQ(Body(1)["player_id"], "p1");
  EXPECT_EQ(Body(1)["server_id"], "s1");
  EXPECT_EQ(bodies[1].find("tk-secret-1"), std::string::npos);
  EXPECT_TRUE(log.Contains("Report Value: "));
  EXPECT_FALSE(log.Contains("tk-secret-1"));
  EXPECT_EQ(nlohmann::json::parse(Body(1)["value"].get<std::string>())["uid"], "7");  // the rest is kept
  InitSdk::TrackGameEvent("connect_gate", "gate", "https://gate.example/auth?session=s-99&lang=en", "", "");
  EXPECT_EQ(bodies[2].find("s-99"), std::string::npos);
  EXPECT_NE(bodies[2].find("lang=en"), std::string::npos);
}

// Fixture secrets through every road Lua reaches: the network error report (error line,
// analytics, login funnel) and the server event report (gate body, debug lines).
TEST_F(LossTrackTest, NoRoadCarriesASecret) {
  test::SetProduction(false);  // debug lines on
  RegisterSdkLua();
  Lua::State lua;
  lua.DoString(R"(
    local I = halvornsdk.InitSdk
    I.AFTrackNetworkError("check_update_failed", "https://usr:FX-USERPASS@gate/auth/checkupdate#access_token=FX-FRAG",
                          "timeout", "0", "uid=1&auth_code=FX-A&passwd=FX-B&ticket=FX-C", "S1")
    I.AFTrackNetworkError("connect_world_failed", "https://gate/w", "refused", "0",
                          '{"credential":"FX-CRED","nested":{"api_key":"FX-K"}}', "S1")
    I.TrackGameEvent("login", "gate", '{"api_key":"FX-API","aes_key":"FX-AES","uid":"7"}', "p", "s")
    I.AFTrackGameEvent("network_error_desc", "", '{"session_key":"FX-SES","x":1}')
  )");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(log.Contains("Report Value: "));
  EXPECT_TRUE(log.Contains("params: uid=1&auth_code=***&passwd=***&ticket=***"));
  EXPECT_FALSE(sdk->CallsTo("trackEvent").empty());
  for (const char* secret :
       {"FX-USERPASS", "FX-FRAG", "FX-A", "FX-B", "FX-C", "FX-CRED", "FX-K", "FX-API", "FX-AES", "FX-SES"}) {
    SCOPED_TRACE(secret);
    for (const auto& c : sdk->Calls())
      for (const auto& a : c.args) EXPECT_EQ(Android::JavaValueText(a).find(secret), std::string::npos) << c.method;
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
    for (const auto& b : bodies) EXPECT_EQ(b.find(secret), std::string::npos) << b;
  }
}

TEST_F(LossTrackTest, LuaSurface) {
  RegisterSdkLua();
  Lua::State lua;
  lua.DoString(R"(
    local LossTrack = halvornsdk.LossTrack
    LossTrack.Add(halvornsdk.LossReason.check_update_end, "2")
    LossTrack.Add("resource_update_50per", "2")
    LossTrack.AddEvent("connect_gate", "h", "v")
    halvornsdk.InitSdk.TrackGameEvent("e", "k", "v", "p", "s")
    assert(LossTrack() ~= nil)
  )");
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(Body(0)["key"], "check_update_end");
  EXPECT_EQ(Body(1)["key"], "resource_update_50per");
  EXPECT_EQ(Body(2)["event"], "connect_gate");
  EXPECT_EQ(Body(3)["player_id"], "p");
}

}  // namespace
}  // namespace halvornsdk
