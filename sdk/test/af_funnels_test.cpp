/*
 * Checks the two event series that network and game states drive: host-tag events, named by a tag
 * and a step, and the numbered steps of "login_process". States go in through InitSdk or the
 * NetAnalytics hooks, and the "trackEvent" calls recorded by the scripted SDK are read back, told
 * apart by their first argument and argument count. The tests cover order, steps that count once,
 * a missing tag, and credentials staying out of reports and logs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/NetAnalytics.h"
#include "sdk/AFHostProcess.h"
#include "sdk/AFLoginProcess.h"
#include "sdk/InitSdk.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Halvorn::ConnState;
using Halvorn::NetAnalytics;

class AFFunnelsTest : public test::SdkFixture {
 protected:
  // The lambda keeps its own copy of the tag, because HostTag is static and is read after this
  // call has returned.
  void Tag(const std::string& tag) {
    AFHostProcess::HostTag = [tag]() -> std::optional<std::string> { return tag; };
  }
  // The keys of the host-tag events sent, in order.
  std::vector<std::string> HostKeys() {
    std::vector<std::string> keys;
    // A host event has three arguments with the tag first, so this finds events only for tests
    // that call Tag("T").
    for (const auto& c : sdk->CallsTo("trackEvent"))
      if (c.args.size() == 3 && std::get<std::string>(c.args[0]) == "T")
        keys.push_back(std::get<std::string>(c.args[1]));
    return keys;
  }
  // The steps of the "login_process" events sent, in order.
  std::vector<std::string> Steps() {
    std::vector<std::string> steps;
    for (const auto& c : sdk->CallsTo("trackEvent")) {
      // Login steps carry their data as JSON in a second and last argument. The size is tested
      // first, so args[1] exists below.
      if (c.args.size() != 2 || std::get<std::string>(c.args[0]) != "login_process") continue;
      auto j = nlohmann::json::parse(std::get<std::string>(c.args[1]));
      steps.push_back(j["step"]);
    }
    return steps;
  }
};

TEST_F(AFFunnelsTest, HostTagFunnel) {
  Tag("T");
  AFHostProcess::Start();
  // State and URL together choose the key. The guest login becomes connect_gateway_begin, while
  // "/other" adds nothing. The "s1" in this query is searched for at the end.
  InitSdk::AFTrackPostState(ConnState::PostBegin, "https://gate/auth/checkupdate?session=s1", "");
  InitSdk::AFTrackPostState(ConnState::PostSuccess, "https://gate/x/version_list.json", "");
  InitSdk::AFTrackPostState(ConnState::PostBegin, "https://gate/auth/loginbyguest", "");
  InitSdk::AFTrackPostState(ConnState::PostBegin, "https://gate/other", "");
  InitSdk::AFTrackPostState(ConnState::Connected, "https://gate/auth/checkupdate", "");  // not a post state
  // This URL holds both "checkupdate" and "version_list"; the expected key is the check_update
  // one.
  InitSdk::AFTrackPostState(ConnState::PostFailed, "https://gate/auth/checkupdate/version_list", "");
  InitSdk::AFTrackSocketState(ConnState::ConnectBegin, "10.0.0.1", 7000, "");
  InitSdk::AFTrackDownloadState(ConnState::DownloadFailed, "https://cdn/a.ab?token=t1", "");
  // Adds no T_enter_game after the failures above, though the same event does so right after Start
  // in the next test.
  InitSdk::AFTrackGameEvent("enter_game_scene", "", "2");
  EXPECT_EQ(HostKeys(), (std::vector<std::string>{"T_start_game", "T_check_update_begin", "T_check_versionlist_success",
                                                  "T_connect_gateway_begin", "T_check_update_failed",
                                                  "T_connect_world_begin", "T_cdn_download_failed"}));
  // Query strings do not reach the reports.
  for (const auto& c : sdk->Calls())
    for (const auto& a : c.args) {
      const std::string text = Android::JavaValueText(a);
      EXPECT_EQ(text.find("s1"), std::string::npos) << text;
      EXPECT_EQ(text.find("t1"), std::string::npos) << text;
    }
}

TEST_F(AFFunnelsTest, EnterGameOncePerStartAndNotAfterADisconnect) {
  Tag("T");
  AFHostProcess::Start();
  InitSdk::AFTrackGameEvent("enter_game_scene", "", "2");
  // The repeat is swallowed, as the step counts once per Start.
  InitSdk::AFTrackGameEvent("enter_game_scene", "", "2");
  EXPECT_EQ(HostKeys(), (std::vector<std::string>{"T_start_game", "T_enter_game"}));
  sdk->ClearCalls();
  // A new Start makes the step available again, but the disconnect that follows takes it away
  // before the scene event comes.
  AFHostProcess::Start();
  InitSdk::AFTrackSocketState(ConnState::Disconnected, "h", 1, "");
  InitSdk::AFTrackGameEvent("enter_game_scene", "", "2");
  EXPECT_EQ(HostKeys(), std::vector<std::string>{"T_start_game"});
}

TEST_F(AFFunnelsTest, NoTagNoHostEventsButLoginSteps) {
  AFHostProcess::Start();
  // A failed post gives no login step by itself; 20_check_update_fail comes from
  // AFTrackNetworkError in a later test.
  InitSdk::AFTrackPostState(ConnState::PostFailed, "https://gate/auth/checkupdate", "");
  InitSdk::AFTrackGameEvent("login_sdk_begin", "", "2");
  // The repeated event must not add a second 1_login_sdk_begin.
  InitSdk::AFTrackGameEvent("login_sdk_begin", "", "2");
  InitSdk::AFTrackGameEvent("check_update_begin", "", "2");
  AFLoginProcess::TrackLoginProcessFromGameEvent(AFLoginProcess::resource_decompression_begin);
  EXPECT_TRUE(HostKeys().empty());
  EXPECT_EQ(Steps(), (std::vector<std::string>{"1_login_sdk_begin", "15_check_update_begin",
                                               "30_resource_decompression_begin"}));
}

TEST_F(AFFunnelsTest, NetworkErrorsReportEachTimeButStepOnce) {
  InitSdk::AFTrackSocketError(InitSdk::AFNetworkError::SocketFailed, "10.0.0.1:7000", "reset", "S1");
  InitSdk::AFTrackSocketError(InitSdk::AFNetworkError::SocketFailed, "10.0.0.1:7000", "reset", "S1");
  // These three types are reported but add no login step: two socket errors and three of these
  // make five reports, against the single step 85_tcp_disconnect.
  for (const char* t : {"check_session_failed", "socket_login_failed", "download_dynamic_failed"})
    InitSdk::AFTrackNetworkError(t, "u", "d", "500", "", "S1");
  int reports = 0;
  for (const auto& c : sdk->CallsTo("trackEvent"))
    if (std::get<std::string>(c.args[0]) == "network_error_desc") ++reports;
  EXPECT_EQ(reports, 5);
  EXPECT_EQ(log.Count("network_error_desc \nerrorType:socket_failed", Engine::LogType::Error), 2);
  EXPECT_EQ(Steps(), std::vector<std::string>{"85_tcp_disconnect"});
  // The ordered type is needed here, since plain nlohmann::json sorts its keys and would hide the
  // order in which they were written.
  const auto first = nlohmann::ordered_json::parse(std::get<std::string>(sdk->CallsTo("trackEvent")[0].args[1]));
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"request_type", "failed_url", "failed_description", "failed_code_status",
                                            "user_sever_id", "failed_url_parameter", "device_id",
                                            "advertising_id"}));  // no account or role id known
}

TEST_F(AFFunnelsTest, NetworkErrorReportsAndLogsHoldNoCredentials) {
  // The credentials come in three shapes, a URL query, JSON parameters and "a=1&b=2" text below,
  // because redaction treats each differently.
  InitSdk::AFTrackNetworkError(InitSdk::AFNetworkError::CheckUpdateFailed,
                               "https://gate/auth/checkupdate?token=tok-123&v=1", "timeout", "0",
                               R"({"account":"a","password":"pw-456","sign":"sg-789"})", "S1");
  InitSdk::AFTrackNetworkError(InitSdk::AFNetworkError::ConnectWorldFailed, "https://gate/w", "refused", "0",
                               "uid=1&session=ses-000", "S1");
  // Each value must be absent from all recorded arguments and from all captured log lines, as the
  // error text goes to both.
  for (const char* secret : {"tok-123", "pw-456", "sg-789", "ses-000"}) {
    for (const auto& c : sdk->Calls())
      for (const auto& a : c.args) EXPECT_EQ(Android::JavaValueText(a).find(secret), std::string::npos) << secret;
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
  }
  // The uid stays readable because its name is not a credential, whereas the URL below loses its
  // whole query, the harmless v=1 included.
  EXPECT_TRUE(log.Contains("params: uid=1&session=***"));
  EXPECT_TRUE(log.Contains("url:https://gate/auth/checkupdate?***"));
  EXPECT_EQ(Steps(), (std::vector<std::string>{"20_check_update_fail", "65_connect_world_fail"}));
}

TEST_F(AFFunnelsTest, TheSdkLayerInstallsTheNetworkHooks) {
  // The hook is empty before DelayInit, which shows that DelayInit is what installs it.
  EXPECT_FALSE(NetAnalytics::AFTrackSocketError);
  InitSdk::DelayInit();
  Tag("T");
  // One call per hook from here on, so a hook left unconnected would be missing a key or a step
  // below.
  NetAnalytics::TrackSocketState(ConnState::Connected, "h", 9, "");
  NetAnalytics::TrackPostState(ConnState::PostBegin, "https://g/auth/loginbygm", "");
  NetAnalytics::TrackDownloadState(ConnState::DownloadFailed, "https://cdn/x", "");
  NetAnalytics::TrackNetworkError("connect_game_failed", "u", "d", "1", "", "S");
  NetAnalytics::TrackSocketError("socket_failed", "h:9", "d", "S");
  EXPECT_EQ(HostKeys(),
            (std::vector<std::string>{"T_connect_world_success", "T_connect_gateway_begin", "T_cdn_download_failed"}));
  EXPECT_EQ(Steps(), (std::vector<std::string>{"75_connect_game_fail", "85_tcp_disconnect"}));
}

}  // namespace
}  // namespace halvornsdk
