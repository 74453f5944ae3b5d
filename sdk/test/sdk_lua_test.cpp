/*
 * Runs Lua chunks against the tables that RegisterSdkLua places under halvornsdk, then checks the
 * result from both sides: the values the chunk returns, and the C++ statics and recorded Java
 * calls it leaves behind. Static fields written from Lua outlive a test, so the tests put them
 * back themselves.
 */
#include <gtest/gtest.h>

#include "platform/lua/State.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkLua.h"
#include "sdk/UserDataCenterModule.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class SdkLuaTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    // The lua member is already constructed when SetUp runs, so registration has to reach existing
    // states too.
    RegisterSdkLua();
  }
  Lua::State lua;
};

// The facade can be had through getInstance or by calling the class, and both forms must reach the
// Java side.
TEST_F(SdkLuaTest, TheFacadeFromLua) {
  auto r = lua.DoString(R"(
    local SDK = halvornsdk.HalvornSDK
    local sdk = SDK.getInstance()
    sdk:login(SDK.GOOGLE)
    SDK():bind(SDK.FACEBOOK)
    sdk:selectCustomPic(true, 20, 30)
    SDK.GOOGLE = "google2"
    return SDK.GOOGLE, sdk:GetSafeInsets(), sdk:isBindVK(), sdk:getDeviceId(), SDK.RELEASE, SDK.FORMAL
  )");
  EXPECT_EQ(r[0].As<std::string>(), "google2");
  EXPECT_EQ(HalvornSDK::GOOGLE, "google2");
  // Restored right after the check, because the field is a static that other tests in the process
  // use.
  HalvornSDK::GOOGLE = "google";
  EXPECT_EQ(r[1].As<std::string>(), "{}");
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_EQ(r[3].As<std::string>(), "scripted-device-0001");
  EXPECT_EQ(r[4].As<std::string>(), "Release");
  EXPECT_EQ(r[5].As<std::string>(), "formal");
  // The login ran before the chunk changed GOOGLE, so the old value was sent.
  EXPECT_EQ(CallsTo("requestLogin"), std::vector<std::string>{"google"});
  EXPECT_EQ(CallsTo("requestBind"), std::vector<std::string>{"facebook"});
  // A Lua true reaches Java as the number 1.
  EXPECT_EQ(CallsTo("selectCustomImage"), std::vector<std::string>{"1, 20, 30"});
}

TEST_F(SdkLuaTest, ServicesFromLua) {
  auto r = lua.DoString(R"(
    local InitSdk = halvornsdk.InitSdk
    local udc = InitSdk.UserDataCenter
    udc:SetUserName("Lua")
    udc:SetAccountId("A5")
    InitSdk.AFTrackGameEvent("create_role", "k", '{"x":1}')
    InitSdk.AFTrackSocketError("socket_failed", "h:1", "d", "S")
    InitSdk.AFTrackSocketState(3, "h", 1, "")
    InitSdk.LocalVersion = "1.2.3"
    local cs = InitSdk.CustomServiceModule
    cs:ShowFAQs()
    return udc:GetUserName(), InitSdk.getAccountId(), InitSdk.getDeviceOS(), cs.Initialized, cs:GetUnreadMessageCount(),
           InitSdk.IsSDKInited(), InitSdk.GetTexture("@@")
  )");
  EXPECT_EQ(r[0].As<std::string>(), "Lua");
  EXPECT_EQ(r[1].As<std::string>(), "A5");
  EXPECT_EQ(r[2].As<std::string>(), "ANDROID");
  EXPECT_FALSE(r[3].As<bool>());
  EXPECT_EQ(r[4].As<int>(), 0);
  EXPECT_FALSE(r[5].As<bool>());
  EXPECT_TRUE(r[6].IsNil());
  EXPECT_EQ(InitSdk::LocalVersion, "1.2.3");
  EXPECT_EQ(InitSdk::UserDataCenter().GetUserName(), "Lua");
  const auto events = CallsTo("trackEvent");
  // An assertion, not an expectation, because the next lines index the first two entries.
  ASSERT_GE(events.size(), 2u);
  // The device id and the account id are appended to the caller's own JSON. "A5" appears because
  // the chunk set the account before tracking; the "k" argument does not show up in the call.
  EXPECT_EQ(events[0], R"(create_role, {"x":1,"device_id":"scripted-device-0001","account_id":"A5"})");
  EXPECT_NE(events[1].find("network_error_desc"), std::string::npos);
  // The fixture does not reset this static, so the test clears it.
  InitSdk::LocalVersion.clear();
}

}  // namespace
}  // namespace halvornsdk
