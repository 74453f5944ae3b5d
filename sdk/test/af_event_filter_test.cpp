/*
 * Pins the JSON that event attributes become once identity members are added, and which events get
 * them. Process is tested alone, with exact texts so that member order counts too, and through
 * InitSdk::AFTrackGameEvent, where the scripted SDK's record shows what was sent. The account,
 * role, name and server come from the shared InitSdk::UserDataCenter.
 */
#include <gtest/gtest.h>

#include "core/Log.h"
#include "sdk/AFEventFilter.h"
#include "sdk/InitSdk.h"
#include "sdk/UserDataCenterModule.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class AFEventFilterTest : public test::SdkFixture {
 protected:
  // Four distinct values, so a mixed-up member shows in the expected text.
  void SetIdentity() {
    auto& udc = InitSdk::UserDataCenter();
    udc.SetAccountId("A1");
    udc.SetUserId("R9");
    udc.SetUserName("Ada");
    udc.SetServerId("S3");
  }
};

TEST_F(AFEventFilterTest, LoginProcessGetsEveryIdentityMemberInChainOrder) {
  SetIdentity();
  EXPECT_EQ(AFEventFilter::GetInstance().Process("login_process", R"({"step":"15_check_update_begin"})"),
            R"({"step":"15_check_update_begin","device_id":"scripted-device-0001","advertising_id":"scripted-ad-0001",)"
            R"("account_id":"A1","role_id":"R9","userName":"Ada","serverId":"S3","deviceOS":"ANDROID"})");
}

TEST_F(AFEventFilterTest, TrackGameEventSendsEnrichedOrPlainEvents) {
  SetIdentity();
  // An enriched event is sent as two arguments, name and JSON, a plain one as name, key and value.
  // In the log_guide_over row the old role_id is overwritten with R9 where it stands, so it stays
  // ahead of device_id. The cut-off JSON of create_role is dropped, which leaves the identity
  // members alone.
  struct Case {
    const char* event;
    const char* key;
    const char* value;
    const char* method;
    std::string sent;
  } cases[] = {
      {"check_update_begin", "k", "2", "trackEvent",
       R"(check_update_begin, {"device_id":"scripted-device-0001","advertising_id":"scripted-ad-0001","account_id":"A1"})"},
      {"loginfailed", "k", "v", "trackEvent", "loginfailed, k, v"},
      {"T7", "T7_start_game", "", "trackEvent", "T7, T7_start_game, "},
      {"log_guide_over", "k", R"({"a":1,"role_id":"old"})", "trackEvent",
       R"(log_guide_over, {"a":1,"role_id":"R9","device_id":"scripted-device-0001","account_id":"A1"})"},
      {"create_role", "k", R"({"a":1)", "trackEvent",
       R"(create_role, {"device_id":"scripted-device-0001","account_id":"A1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    sdk->ClearCalls();
    InitSdk::AFTrackGameEvent(c.event, c.key, c.value);
    const auto sent = CallsTo(c.method);  // the login-step funnel may follow
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), c.sent);
  }
}

TEST_F(AFEventFilterTest, MissingValuesAreSkippedWithATrace) {
  // With no identity set either, account_id, role_id and serverId are left out, while userName
  // falls back to "anonymous".
  sdk->SetResult("getAdId", std::string(""));
  const std::string text = AFEventFilter::GetInstance().Process("login_process", "");
  EXPECT_EQ(text, R"({"device_id":"scripted-device-0001","userName":"anonymous","deviceOS":"ANDROID"})");
  // An analytics line: a Debug trace, not a warning.
  EXPECT_EQ(log.Count("【AFEventFilter】Invalid advertising_id", Engine::LogType::Log), 1);
  EXPECT_EQ(log.Count("【AFEventFilter】Invalid account_id", Engine::LogType::Log), 1);
  // At Info level the Debug trace must disappear.
  Halvorn::Log::LogLevel = Halvorn::LogLevel::Info;
  log.Clear();
  AFEventFilter::GetInstance().Process("login_process", "");
  EXPECT_FALSE(log.Contains("【AFEventFilter】"));
}

TEST_F(AFEventFilterTest, MalformedAttributesAreDroppedWithAWarning) {
  EXPECT_EQ(AFEventFilter::GetInstance().Process("create_role", R"({"a": oops})"),
            R"({"device_id":"scripted-device-0001"})");
  EXPECT_TRUE(log.Contains("【AFEventFilter】Invalid Parameter：{\"a\": oops}"));
  EXPECT_FALSE(AFEventFilter::GetInstance().NeedProcess("loginfailed"));
  EXPECT_TRUE(AFEventFilter::GetInstance().NeedProcess("network_error_desc"));
}

TEST_F(AFEventFilterTest, ATextThatCannotBeWrittenGivesTheEmptyText) {
  // JSON text has to be UTF-8, so one bad name costs the whole event text, not just the userName
  // member.
  InitSdk::UserDataCenter().SetUserName("\xff\xfe");  // not UTF-8
  EXPECT_EQ(AFEventFilter::GetInstance().Process("login_process", ""), "");
  EXPECT_TRUE(log.Contains("【AFEventFilter】Json Format Failed."));
}

}  // namespace
}  // namespace halvornsdk
