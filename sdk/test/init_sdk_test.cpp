#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Util.h"
#include "platform/android/CrashReport.h"
#include "platform/engine/GameObject.h"
#include "sdk/AFLoginProcess.h"
#include "sdk/BuglyTool.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class InitSdkTest : public test::SdkFixture {};

TEST_F(InitSdkTest, StartUpRequestFollowsTheBuild) {
  struct Case {
    bool production, preRelease;
    const char* channelJson;
    std::vector<std::string> debug;
    std::string init;
    int32_t webAppId;
  } cases[] = {
      {false, false, R"({"GameId":"1001","PGSId":"p","WebAppId":"11|22"})", {"1"}, "1001, 1, true", 11},
      {true, false, R"({"GameId":"1001","PGSId":"","WebAppId":"11|22"})", {}, "1001, 1, false", 22},
      {true, true, R"({"GameId":"7","WebAppId":"33"})", {}, "7, 1, false", 0},
      {false, true, R"({"GameId":"7","WebAppId":"x|y"})", {"1"}, "7, 1, false", 0},
  };
  const char* operations[] = {"Release", "formal", "advance", "advance"};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channelJson);
    sdk->Reset();
    InitSdk::_webAppId = 0;
    test::SetProduction(c.production);
    test::WriteChannel(c.channelJson);
    const bool pre = c.preRelease;
    InitSdk::IsPreReleaseBuild = [pre] { return pre; };
    InitSdk::InitHalvornSDK();
    EXPECT_EQ(CallsTo("requestDebug"), c.debug);
    EXPECT_EQ(CallsTo("requestCountryCode"), std::vector<std::string>{""});
    EXPECT_EQ(CallsTo("requestABServer"), std::vector<std::string>{operations[i++]});
    EXPECT_EQ(CallsTo("requestInit"), std::vector<std::string>{c.init});
    EXPECT_EQ(InitSdk::_webAppId, c.webAppId);
  }
}

TEST_F(InitSdkTest, FailedStartUpStillStartsTheChat) {
  InitSdk::OnGameSDKInited(false);
  EXPECT_FALSE(InitSdk::IsSDKInited());
  EXPECT_EQ(CallsTo("initConfig").size(), 1u);
  InitSdk::OnGameSDKInited(true);
  EXPECT_TRUE(InitSdk::IsSDKInited());
  EXPECT_TRUE(InitSdk::CanUseWebRequestTexture());
}

TEST_F(InitSdkTest, CrashReportsNeedBothKeys) {
  test::WriteChannel(R"({"Channel":"gp","BuglyDevelopKey":"dev-id","BuglyProductionKey":""})");
  InitSdk::DelayInit();
  EXPECT_FALSE(Android::CrashReport::Recorded().initialised);

  test::WriteChannel(R"({"Channel":"gp","BuglyDevelopKey":"dev-id","BuglyProductionKey":"prod-id"})");
  InitSdk::DelayInit();
  const auto& r = Android::CrashReport::Recorded();
  ASSERT_TRUE(r.initialised);
  EXPECT_EQ(r.appId, "dev-id");
  EXPECT_TRUE(r.debugMode);
  EXPECT_EQ(r.strategy.channel, "gp");
  EXPECT_EQ(r.strategy.appVersion, "1.0.0-1.0.0");  // no downloaded version: packaged twice
  EXPECT_EQ(r.userId, "scripted-device-0001");
  EXPECT_TRUE(r.exceptionHandler);
  ASSERT_TRUE(r.logCallback);
  EXPECT_EQ(r.logCallback(), "ServerId:  , PlayerId:  , GameVersion:  , PublicIP: ");

  Android::CrashReport::Reset();
  test::SetProduction(true);
  InitSdk::DelayInit();
  EXPECT_EQ(Android::CrashReport::Recorded().appId, "prod-id");
  EXPECT_FALSE(Android::CrashReport::Recorded().debugMode);
}

TEST_F(InitSdkTest, DebugLinesOnlyOutsideProductionOrOnWhiteDevices) {
  Halvorn::Log::LogLevel = Halvorn::LogLevel::Info;  // a trace is a Debug line
  InitSdk::DebugLog("line zero");
  InitSdk::DebugLogWarning("line zero warns");
  EXPECT_EQ(log.Count("line zero", Engine::LogType::Log), 0);
  EXPECT_EQ(log.Count("line zero warns", Engine::LogType::Warning), 1);
  Halvorn::Log::LogLevel = Halvorn::LogLevel::Debug;
  InitSdk::DebugLog("line one");
  test::SetProduction(true);
  InitSdk::DebugLog("line two");
  InitSdk::DebugLogError("line three");
  InitSdk::IsWhiteDevice = [] { return true; };
  InitSdk::DebugLogWarning("line four");
  EXPECT_TRUE(log.Contains("line one"));
  EXPECT_FALSE(log.Contains("line two"));
  EXPECT_FALSE(log.Contains("line three"));
  EXPECT_EQ(log.Count("line four", Engine::LogType::Warning), 1);
}

TEST_F(InitSdkTest, TheComponentTakesTheActivityAndForgetsLoginSteps) {
  AFLoginProcess::TrackLoginProcessFromGameEvent(AFLoginProcess::login_sdk_begin);
  EXPECT_EQ(AFLoginProcess::Reported().size(), 1u);
  auto go = Engine::GameObject::Create("InitSdk");
  auto init = go->AddComponent<InitSdk>();
  EXPECT_EQ(InitSdk::Instance.Get(), init.Get());
  EXPECT_EQ(InitSdk::channel, "1");
  EXPECT_TRUE(AFLoginProcess::Reported().empty());
  InitSdk::CustomCatchedException("boom");
  EXPECT_EQ(CallsTo("customCatchedException"), std::vector<std::string>{"boom"});
  Engine::Object::DestroyImmediate(go.Get());
  EXPECT_FALSE(InitSdk::Instance);
}

TEST_F(InitSdkTest, DeviceOsIsTheBuildPlatformInCapitals) { EXPECT_EQ(InitSdk::getDeviceOS(), "ANDROID"); }

}  // namespace
}  // namespace halvornsdk
