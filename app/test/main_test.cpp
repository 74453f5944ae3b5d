/*
 * Runs the start-up component inside a stepped engine and checks what it leaves behind:
 * process-wide settings, delayed steps, the data cache, hooks between layers, the game root and
 * the view from Lua. A test attaches the component with StartMain, then steps the frame driver
 * once so that its Start runs. From there it either plays frames until the update check leads into
 * the game, or calls GotoGame itself to skip the waits. Much of the state is static (log level,
 * platform values, SDK hooks, gate configuration), so tests compare against counts taken
 * beforehand or put values back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/DUVuza.h"
#include "app/Main.h"
#include "app/MainLua.h"
#include "app/test/AppFixture.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HostConfig.h"
#include "hotupdate/HULoading.h"
#include "media/audio/AudioManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteAtlasManager.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/ObjectPoolManager.h"
#include "sdk/AFHostProcess.h"
#include "sdk/BuglyTool.h"
#include "sdk/InitSdk.h"
#include "ui/CustomGLoader.h"

namespace Halvorn::AppTest {
namespace {

class MainTest : public AppFixture {
 protected:
  // Start has not run when this returns; the next driver step runs it. That gap lets a test
  // prepare platform values beforehand, and it is why DebugPlainLua can still be set after
  // AddComponent.
  Main& StartMain() {
    auto go = Engine::GameObject::Create("Main");
    go->AddComponent<AudioManager>();  // the first scene carries the audio facade beside Main
    main_ = go->AddComponent<Main>();
    main_->DebugPlainLua = true;  // the test's sources sit in the plain folder, as the scene sets it
    return *main_;
  }
  // A handle, not an owner: it reads as false once the component is destroyed.
  Engine::Ref<Main> main_;
};

// One row of the log level table: the two build flags and the stage go in, the level expected
// after Start comes out.
struct LevelCase {
  bool debug;
  bool editor;
  const char* stage;
  LogLevel expected;
};

// Either flag outranks the stage: "Production" gives Debug in a debug build or in the editor. With
// both flags off the stage decides: the two production names give Error, "Develop" and a missing
// stage give Info.
TEST_F(MainTest, LogLevelFollowsBuildAndStage) {
  const LevelCase cases[] = {
      {false, false, "Production", LogLevel::Error},
      {false, false, "GooglePlayProduction", LogLevel::Error},
      {false, false, "Develop", LogLevel::Info},
      {false, false, "", LogLevel::Info},  // no stage file: "Develop"
      {true, false, "Production", LogLevel::Debug},
      {false, true, "Production", LogLevel::Debug},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    // Each row starts another Main within the same test, so the driver is reset before the row's
    // settings are made.
    Engine::FrameDriver::Reset();
    Engine::Application::isDebugBuild = c.debug;
    Engine::Application::isEditor = c.editor;
    SetStage(c.stage);
    // No row expects All, so a Start that left the level alone would fail in every row.
    Log::LogLevel = LogLevel::All;
    StartMain();
    driver.Step(0.01);
    EXPECT_EQ(Log::LogLevel.load(), c.expected);
  }
  // The level outlives the test, and the last row leaves it at Debug.
  Log::LogLevel = LogLevel::Info;
}

TEST_F(MainTest, StartSetsTheProcessWideSettings) {
  // The values set here differ from the expected ones, so the checks below can pass only if Start
  // writes them.
  Engine::Gyroscope::enabled = true;
  Engine::Screen::sleepTimeout = 5;
  UIPackage::UIObjectFactory::Clear();
  StartMain();
  driver.Step(0.01);
  EXPECT_EQ(Main::Instance.Get(), main_.Get());
  EXPECT_EQ(AppEntry::Current(), static_cast<AppEntry*>(main_.Get()));
  EXPECT_FALSE(Engine::Gyroscope::enabled);
  EXPECT_EQ(Engine::Application::targetFrameRate, 30);
  EXPECT_EQ(Engine::Screen::sleepTimeout, Engine::Screen::NeverSleep);
  EXPECT_EQ(UIPackage::GRoot::inst().designWidth(), 1080);
  EXPECT_EQ(UIPackage::GRoot::inst().designHeight(), 1920);
  EXPECT_EQ(UIPackage::UIObjectFactory::LoaderExtension(), UI::CustomGLoader::TypeName);
}

// Four steps follow Start at about 0.11, 0.21, 0.31 and 0.41 s: the loading view, the SDK's
// delayed init, the audio start and the update check. Each is checked as having happened while the
// next has not, which pins the order as well as the spacing.
TEST_F(MainTest, DelayedStepsRunATenthOfASecondApartAndFreezeAtTimeScaleZero) {
  // Both counts are static and may already be above zero, so the test compares differences.
  const int sdkBefore = halvornsdk::InitSdk::delayInitCount;
  const size_t audioBefore = UIPackage::GButton::playDefaultSound.size();  // the audio start installs one
  StartMain();
  driver.Step(0.01);  // Start: the routine waits its first 0.1 s

  Engine::Time::timeScale = 0.f;
  // Ten frames of 0.05 s make 0.5 s of unscaled time, enough for all four steps if the waits
  // ignored the time scale.
  Frames(10, 0.05);
  EXPECT_FALSE(HULoading::IsOpen()) << "scaled waits do not advance while time is frozen";
  Engine::Time::timeScale = 1.f;

  Frames(1, 0.1);  // 0.11 s
  EXPECT_TRUE(HULoading::IsOpen());
  EXPECT_EQ(halvornsdk::InitSdk::delayInitCount, sdkBefore);
  Frames(1, 0.1);
  EXPECT_EQ(halvornsdk::InitSdk::delayInitCount, sdkBefore + 1);
  EXPECT_EQ(UIPackage::GButton::playDefaultSound.size(), audioBefore);
  Frames(1, 0.1);
  EXPECT_EQ(UIPackage::GButton::playDefaultSound.size(), audioBefore + 1);
  // Three steps are done, yet the gate has not been asked and no game root exists.
  EXPECT_EQ(GameVersion::CheckCount(), 0);
  EXPECT_FALSE(DUVuza::Instance);
  Frames(1, 0.1);
  EXPECT_EQ(GameVersion::CheckCount(), 1);
  EXPECT_TRUE(AwaitGame()) << "the gate's no-update answer ends the check in GotoGame";
}

TEST_F(MainTest, CollectionTimerDropsTheOvershoot) {
  Main& m = StartMain();
  // A frame of no length runs Start without advancing the timer; the fields are set afterwards, so
  // Start cannot change them.
  driver.Step(0.0);
  m.BundleGCInterval = 1.f;
  m.CurGCTime = 0.f;
  // Frames of 0.25 s: 1.0 is not more than the interval, 1.25 is: the frame after it collects.
  Frames(5, 0.25);
  EXPECT_FLOAT_EQ(m.CurGCTime, 1.25f);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(m.CurGCTime, 0.25f) << "reset to 0, then this frame's delta counts";
}

// The test is "more than", made before the frame's delta is added. Both frames end at 0.25 for
// different reasons: the first had nothing to collect, the second collected, as it would otherwise
// stand at 0.5.
TEST_F(MainTest, CollectionEveryFrameWithIntervalZero) {
  Main& m = StartMain();
  driver.Step(0.0);
  m.BundleGCInterval = 0.f;
  m.CurGCTime = 0.f;
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(m.CurGCTime, 0.25f);  // first frame: 0 is not > 0
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(m.CurGCTime, 0.25f);  // collected, then this frame's delta
}

TEST_F(MainTest, DataCacheOperations) {
  Main& m = StartMain();
  EXPECT_EQ(m.GetData("absent"), "");
  m.SetData("k", "1");
  // A first write is silent; only a write over an existing key warns, and the new value still
  // wins.
  EXPECT_EQ(log.Count("SetDataCache repeat key"), 0);
  m.SetData("k", "2");
  EXPECT_EQ(log.Count("SetDataCache repeat key: k", Engine::LogType::Warning), 1);
  EXPECT_EQ(m.GetData("k"), "2");
  // Deleting an unknown key does nothing. A deleted key reads as an empty string, just like one
  // never set.
  m.DelData("absent");
  m.DelData("k");
  EXPECT_EQ(m.GetData("k"), "");
}

TEST_F(MainTest, GotoGameTwiceAddsOneRootAndRunsInitOnce) {
  // The counter is a Lua global, so a second run in the same environment would make it 2.
  WriteLua("init.lua", "INIT_RUNS = (INIT_RUNS or 0) + 1\nreturn {}\n");
  std::vector<nlohmann::json> reported;
  // Calling done at once completes each report inside GotoGame, so the list is full when the calls
  // return.
  halvornsdk::InitSdk::ReportPost = [&](const std::string&, const std::string& json, std::function<void()> done) {
    reported.push_back(nlohmann::json::parse(json));
    done();
  };
  Main& m = StartMain();
  driver.Step(0.01);
  ASSERT_TRUE(halvornsdk::InitSdk::ReportGateUrl);  // Main points reports at the configured gate
  // Replaced only after Start, because Start installs Main's own function here.
  halvornsdk::InitSdk::ReportGateUrl = [] { return std::string("http://gate"); };
  m.GotoGame();
  m.GotoGame();
  EXPECT_EQ(m.gameObject()->GetComponents<DUVuza>().size(), 1u);
  EXPECT_EQ(LuaModule::Instance()._luaEnv->Global<int>("INIT_RUNS"), 1);
  // Each call reports a begin and an end, so the second call still reports although it adds no
  // root: indexes 0 and 1 belong to the first call, 2 and 3 to the second.
  ASSERT_EQ(reported.size(), 4u);
  EXPECT_EQ(reported[0]["event"], "custom_loss");
  EXPECT_EQ(reported[0]["key"], "prepare_first_launch_begin");
  EXPECT_EQ(reported[1]["key"], "prepare_first_launch_end");
  EXPECT_EQ(reported[3]["value"], "2");
  EXPECT_TRUE(GameVersion::IsFirstCheck);
  EXPECT_TRUE(m.gameObject()->GetComponent<ObjectPoolManager>());
  EXPECT_TRUE(m.gameObject()->isDontDestroyOnLoad());
  // The second call must not register a second atlas handler, or each request would be answered
  // twice.
  EXPECT_EQ(Engine::SpriteAtlasManager::HandlerCount(), 1u);
}

// The gate side's server events reach the SDK layer's report, and the SDK layer asks the gate
// configuration, through the hooks Main sets.
TEST_F(MainTest, TheGateAndTheSdkLayerMeetThroughMainsHooks) {
  std::vector<std::pair<std::string, nlohmann::json>> reported;
  halvornsdk::InitSdk::ReportPost = [&](const std::string& url, const std::string& json, std::function<void()> done) {
    reported.emplace_back(url, nlohmann::json::parse(json));
    done();
  };
  // Without a gate configuration the SDK asks as a plain release build with no host tag.
  std::filesystem::remove(PackagedDir() + "/config.json");
  // The configuration is read again after a reset; without it the removed file could still answer
  // from an earlier read.
  GateConfig::ResetForTests();
  Main& m = StartMain();
  driver.Step(0.01);
  ASSERT_TRUE(halvornsdk::InitSdk::IsPreReleaseBuild);
  EXPECT_FALSE(halvornsdk::InitSdk::IsPreReleaseBuild());
  EXPECT_FALSE(halvornsdk::AFHostProcess::HostTag());
  // The crash tool reads the same cache through its hook, so a value set now is visible at once.
  m.SetData("ServerId", "s7");
  EXPECT_EQ(halvornsdk::BuglyTool::AppData("ServerId"), "s7");
  // With one, they read it.
  std::ofstream(PackagedDir() + "/config.json")
      << R"({"Develop": {"Gate": "http://gate.test", "Hotupdate": "http://cdn.test", "IsPreRelease": "true"}})";
  GateConfig::ResetForTests();
  ASSERT_TRUE(GateConfig::TrackGameEvent);
  ASSERT_TRUE(halvornsdk::InitSdk::IsPreReleaseBuild);
  ASSERT_TRUE(halvornsdk::AFHostProcess::HostTag);
  // Main was not started again: the same hook said false before and says true now, so it asks the
  // configuration on each call instead of keeping an answer from Start.
  EXPECT_TRUE(halvornsdk::InitSdk::IsPreReleaseBuild());
  // Only presence is compared, as this test does not fix whether a host configuration exists.
  EXPECT_EQ(halvornsdk::AFHostProcess::HostTag().has_value(), HostConfig::GetHostConfigData().has_value());
  // Drops reports made during start-up, so that the single event sent next is the only entry.
  reported.clear();
  GateConfig::TrackGameEvent("USE_BACKUP_CDN", "CDN", "https://cdn-b");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, GateConfig::GateUrl() + "/auth/reportevent");
  EXPECT_EQ(reported[0].second["event"], "USE_BACKUP_CDN");
  EXPECT_EQ(reported[0].second["key"], "CDN");
  EXPECT_EQ(reported[0].second["value"], "https://cdn-b");
  // Puts a gate configuration back and forgets the one written above, since both would outlast
  // this test.
  WriteGateConfig();
  GateConfig::ResetForTests();
}

TEST_F(MainTest, InitErrorsLeaveTheGameRootsCreation) {
  WriteLua("init.lua", "error('init broke')\n");
  Main& m = StartMain();
  driver.Step(0.01);
  // The Lua error does not reach this caller: it is logged once as an exception and its text is
  // kept in LastInitError.
  m.GotoGame();  // the engine reports what left the component's creation, as it does for any step
  EXPECT_EQ(log.Count("init broke", Engine::LogType::Exception), 1);
  ASSERT_TRUE(DUVuza::LastInitError);
  EXPECT_NE(DUVuza::LastInitError->find("init broke"), std::string::npos);
}

TEST_F(MainTest, GameRootMakesAnEnvironmentWhenNoneExists) {
  Main& m = StartMain();
  driver.Step(0.01);
  // Takes away the environment that start-up made, so the game root has to build one itself.
  LuaModule::Instance().Dispose();
  m.GotoGame();
  ASSERT_TRUE(LuaModule::Instance()._luaEnv);
  // Requiring the module shows that the new environment is fully set up, not merely present.
  auto r = LuaModule::Instance()._luaEnv->DoString("return type(require('CJson').encode)");
  EXPECT_EQ(r.at(0).As<std::string>(), "function");
}

TEST_F(MainTest, TheInformationBlockNamesTheRunningPlatform) {
  Engine::Application::isDebugBuild = true;
  for (auto platform : {Engine::RuntimePlatform::LinuxPlayer, Engine::RuntimePlatform::IPhonePlayer}) {
    Engine::Application::platform = platform;
    // Cleared each round, so the count covers this platform's block alone.
    log.Clear();
    auto root = Engine::GameObject::Create("Game");
    root->AddComponent<DUVuza>();
    EXPECT_EQ(log.Count(std::string("Platform = ") + DUVuza::PlatformName(platform)), 1);
    // Destroyed before the next round, so that two game roots never exist together.
    Engine::Object::DestroyImmediate(root.Get());
  }
  EXPECT_EQ(std::string(DUVuza::PlatformName(Engine::RuntimePlatform::LinuxPlayer)), "LinuxPlayer");
  Engine::Application::platform = Engine::RuntimePlatform::Android;
  Engine::Application::isDebugBuild = false;
}

TEST_F(MainTest, MainAndTheGameRootAreComponentsInLua) {
  RegisterFrameworkLua();
  Main& m = StartMain();
  // Five frames make 0.5 s, past the last delayed step at about 0.4 s.
  Frames(5, 0.1);
  ASSERT_TRUE(AwaitGame());  // into the game: the root exists
  auto r = LuaModule::Instance()._luaEnv->DoString(
      "return Halvorn.Main.Instance.gameObject.name, Halvorn.DUVuza.Instance.gameObject.name, "
      "Halvorn.Main.Instance.enabled");
  EXPECT_EQ(r.at(0).As<std::string>(), m.gameObject()->name);
  EXPECT_EQ(r.at(1).As<std::string>(), DUVuza::Instance->gameObject()->name);
  EXPECT_TRUE(r.at(2).As<bool>());
}

// Lua's constructors make components outside the scene: they never start, so they are neither
// the running app nor the game root; Lua owns them.
TEST_F(MainTest, LuaConstructorsMakeComponentsThatNeverStart) {
  WriteLua("init.lua", "INIT_RUNS = (INIT_RUNS or 0) + 1\nreturn {}\n");
  Main& m = StartMain();
  Frames(5, 0.1);  // through the delayed start-up to the update check
  ASSERT_TRUE(AwaitGame());
  auto root = DUVuza::Instance;
  const int checks = GameVersion::CheckCount();
  // The chunk below replaces the current environment through executeRestart, but this reference
  // stays with the old one, which is disposed only frames later. KEPT holds the component in that
  // environment until then.
  auto& env = *LuaModule::Instance()._luaEnv;
  auto r = env.DoString(R"(
    local a, b = Halvorn.Main(), Halvorn.Main.New()
    local d = Halvorn.DUVuza()
    a:SetData("made", "by Lua")
    local restart = { pcall(a.Restart, a) }
    local finish = { pcall(a.FinishHotUpdate, a) }
    a:executeRestart()  -- runs inside this call, as on the running Main
    KEPT = a
    return a ~= b, a ~= Halvorn.Main.Instance, a.gameObject.name, Engine.GameObject.Find(a.gameObject.name) == nil,
           a.BundleGCInterval, Halvorn.Main.Instance:GetData("made"), restart[1], restart[2], finish[1],
           Halvorn.DUVuza.Instance ~= d, d.gameObject.name, a.isRestart)");
  ASSERT_EQ(r.size(), 12u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>()) << "the running app stays Main.Instance";
  EXPECT_EQ(r[2].As<std::string>(), "Halvorn.Main");
  EXPECT_TRUE(r[3].As<bool>()) << "its object is outside the scene";
  EXPECT_FLOAT_EQ(r[4].As<float>(), 5.f);
  EXPECT_EQ(r[5].As<std::string>(), "by Lua") << "one data cache";
  // Restart and FinishHotUpdate rely on timed calls, which need a scene object, so both raise.
  // executeRestart does its work inside the call and therefore succeeds.
  EXPECT_FALSE(r[6].As<bool>());
  EXPECT_NE(r[7].As<std::string>().find("not on a scene object of the scene"), std::string::npos) << r[7].As<std::string>();
  EXPECT_FALSE(r[8].As<bool>()) << "no timed call is left pending on what Lua owns";
  EXPECT_TRUE(r[9].As<bool>()) << "a constructed game root never ran its creation";
  EXPECT_EQ(r[10].As<std::string>(), "Halvorn.DUVuza");
  EXPECT_FALSE(r[11].As<bool>());
  EXPECT_EQ(GameVersion::CheckCount(), checks + 1) << "executeRestart ran the rebuild";

  // Lua's last reference frees the component and its object; handles to it read as gone.
  auto& next = *LuaModule::Instance()._luaEnv;
  next.DoString("INIT_RUNS = 0");
  Frames(2, 0.1);  // the old environment, which held KEPT, is disposed
  auto made = next.DoString("local a = Halvorn.Main(); Halvorn.Main.Instance = a; return a");
  Engine::Ref<Main> held = made.at(0).As<Main*>();
  // The result was the last hold on the component. Main::Instance and `held` do not own it, so it
  // now lives only until Lua collects it.
  made.clear();
  ASSERT_TRUE(held);
  EXPECT_EQ(Main::Instance.Get(), held.Get()) << "Lua may write Instance";
  // Two passes, because Lua runs finalizers in one cycle and reclaims the finalized objects in a
  // later one.
  next.DoString("collectgarbage(); collectgarbage()");
  EXPECT_FALSE(held);
  EXPECT_FALSE(Main::Instance) << "an Instance Lua freed reads as nil";
  // A value of the wrong type raises in Lua and leaves Instance as it was.
  auto bad = next.DoString("return pcall(function() Halvorn.Main.Instance = 5 end)");
  EXPECT_FALSE(bad.at(0).As<bool>());
  next.DoString("collectgarbage()");
  EXPECT_TRUE(m.gameObject()) << "the running app is untouched";
  // Instance was emptied by the collection above, so it is pointed at the running app again.
  Main::Instance = &m;
  (void)root;
}

TEST_F(MainTest, AtlasRequestsAskForUiAtlasPaths) {
  Main& m = StartMain();
  driver.Step(0.01);
  m.GotoGame();
  int answers = 0;
  Engine::SpriteAtlasManager::RequestAtlas("icons", [&](std::shared_ptr<Engine::SpriteAtlas> atlas) {
    ++answers;
    EXPECT_FALSE(atlas);  // nothing packed under "uiatlas/icons" here
  });
  // The answer comes inside the request, and a missing atlas is answered with null instead of
  // being left open.
  EXPECT_EQ(answers, 1);
  // The request went to exactly that path, not to any path ending in the name.
  EXPECT_EQ(log.Count("尝试加载不存在的资源:uiatlas/icons"), 1);
  // Counts every log line naming the atlas: a second path tried for it would raise this to 2.
  int asked = 0;
  for (const auto& e : log.Entries()) asked += e.message.find("icons") != std::string::npos;
  EXPECT_EQ(asked, 1);
  // The handler belongs to the game root and goes with it.
  Engine::Object::DestroyImmediate(DUVuza::Instance.Get());
  EXPECT_EQ(Engine::SpriteAtlasManager::HandlerCount(), 0u);
}

}  // namespace
}  // namespace Halvorn::AppTest
