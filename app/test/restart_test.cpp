// The soft restart: tear-down on the next frame, rebuild through the update check to a new
// "Init", what survives and what does not.
#include <gtest/gtest.h>

#include "app/DUVuza.h"
#include "app/Main.h"
#include "app/test/AppFixture.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HULoading.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/XLuaEvent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteAtlasManager.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/ObjectPoolManager.h"
#include "ui/CustomGLoader.h"

namespace Halvorn::AppTest {
namespace {

class RestartTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    WriteLua("init.lua",
             "INIT_RUNS = (INIT_RUNS or 0) + 1\n"
             "Halvorn.XLuaEvent.AddEvent('ping', function() end)\n"
             "return {}\n");
    WriteLua("model/loginmodel.lua",
             "return { DisposeAll = function() Halvorn.Log.Info('hook: LoginModel') end }\n");
    WriteLua("app/init/deinit.lua", "return { Dispose = function() Halvorn.Log.Info('hook: deinit') end }\n");
    auto go = Engine::GameObject::Create("Main");
    main_ = go->AddComponent<Main>();
    main_->DebugPlainLua = true;
    Frames(5, 0.1);  // start-up: the update check asks the gate at 0.4 s
    ASSERT_TRUE(AwaitGame());
  }

  Main& main() { return *main_; }
  Engine::Ref<Main> main_;
};

TEST_F(RestartTest, RestartComesBackThroughTheUpdateCheckToANewInit) {
  ASSERT_TRUE(DUVuza::Instance);
  main().SetData("kept", "yes");
  auto oldEnv = LuaModule::Instance()._luaEnv;
  auto oldRoot = DUVuza::Instance;
  const int checks = GameVersion::CheckCount();
  ASSERT_EQ(XLuaEvent::_callbacks.count("ping"), 1u);

  main().Restart();
  EXPECT_FALSE(main().isRestart) << "the tear-down never runs inside the caller";
  Frames(1, 0.1);  // the timed call runs: tear-down, rebuild, update check

  EXPECT_FALSE(oldRoot) << "the old game root was destroyed";
  EXPECT_FALSE(oldEnv->IsDisposed()) << "the old environment lives two more frames";
  Frames(2, 0.1);
  EXPECT_TRUE(oldEnv->IsDisposed());
  ASSERT_TRUE(AwaitGame());  // the gate's answer: GotoGame, Init
  EXPECT_EQ(GameVersion::CheckCount(), checks + 1);
  EXPECT_TRUE(Main::Restarted());
  EXPECT_FALSE(main().isRestart);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 1.f);
  EXPECT_EQ(main().GetData("kept"), "yes");
  auto newEnv = LuaModule::Instance()._luaEnv;
  ASSERT_NE(newEnv, oldEnv);
  EXPECT_EQ(newEnv->Global<int>("INIT_RUNS"), 1) << "Init ran in the new environment";
  for (const char* line : {"hook: LoginModel", "Restart 1", "hook: deinit", "Restart 2", "Restart 3", "Restart 4"})
    EXPECT_EQ(log.Count(line), 1) << line;
  // One atlas handler, one pool manager, the loader class and the UI scaling again.
  EXPECT_EQ(Engine::SpriteAtlasManager::HandlerCount(), 1u);
  EXPECT_EQ(main().gameObject()->GetComponents<ObjectPoolManager>().size(), 1u);
  EXPECT_EQ(UIPackage::UIObjectFactory::LoaderExtension(), UI::CustomGLoader::TypeName);
  EXPECT_EQ(UIPackage::GRoot::inst().designWidth(), 1080);
}

TEST_F(RestartTest, RestartsAskedForInOneFrameAreOneRestart) {
  for (int round = 1; round <= 3; ++round) {
    log.Clear();
    main().Restart();
    main().Restart();
    LuaModule::Instance()._luaEnv->DoString("Halvorn.Main.Instance:Restart()");
    Frames(1, 0.1);
    ASSERT_TRUE(AwaitGame());
    EXPECT_EQ(log.Count("Restart 4"), 1) << round;
    EXPECT_EQ(LuaModule::Instance()._luaEnv->Global<int>("INIT_RUNS"), 1) << round;
    Frames(1, 0.1);
    EXPECT_EQ(log.Count("Restart 4"), 1) << "nothing left pending, round " << round;
  }
}

TEST_F(RestartTest, TheEventTableIsEmptyUntilLuaRegistersAgain) {
  WriteLua("init.lua", "return {}\n");  // the next Init registers nothing
  main().Restart();
  Frames(1, 0.1);
  EXPECT_TRUE(XLuaEvent::_callbacks.empty());
  XLuaEvent::CallEvent("ping");
  EXPECT_GE(log.Count("ping", Engine::LogType::Warning), 1);
}

TEST_F(RestartTest, AfterAHotUpdateTheLuaHooksAreSkippedOnce) {
  main().FinishHotUpdate();
  Frames(1, 0.05);
  EXPECT_FALSE(main().isRestart) << "nothing before 0.1 s";
  Frames(1, 0.1);  // doFinishHotUpdate schedules the restart
  Frames(1, 0.1);  // the restart runs
  EXPECT_EQ(log.Count("hook: LoginModel"), 0);
  EXPECT_EQ(log.Count("Restart 1"), 0);
  EXPECT_EQ(log.Count("Restart 4"), 1);
  EXPECT_TRUE(Main::Restarted());
  EXPECT_FALSE(main().isFinishHotUpdate);
  // The next restart runs them again.
  main().Restart();
  Frames(1, 0.1);
  EXPECT_EQ(log.Count("hook: LoginModel"), 1);
  EXPECT_EQ(log.Count("Restart 1"), 1);
}

TEST_F(RestartTest, AHookThatRaisesStillEndsInARunningGame) {
  WriteLua("app/init/deinit.lua", "return { Dispose = function() error('deinit broke') end }\n");
  main().Restart();
  Frames(1, 0.1);
  EXPECT_GE(log.Count("deinit broke", Engine::LogType::Error), 1);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 1.f);
  EXPECT_FALSE(main().isRestart);
  EXPECT_TRUE(AwaitGame());
  EXPECT_EQ(log.Count("Restart 4"), 1);
}

TEST_F(RestartTest, LuaComponentsAreTornDownWithTheirTables) {
  WriteLua("game/blade.lua",
           "local B = {}; B.__index = B\n"
           "function B.New() return setmetatable({}, B) end\n"
           "function B:OnDestroy() Halvorn.Log.Info('blade destroyed') end\n"
           "return B\n");
  auto go = Engine::GameObject::Create("Blade");
  Engine::Ref<LuaBehaviour> component = LuaBehaviour::AddLuaComponent(go.Get(), "game/blade");
  ASSERT_TRUE(component);
  main().Restart();
  Frames(1, 0.1);
  EXPECT_FALSE(component) << "the component went with its table";
  EXPECT_TRUE(go) << "its object stays";
  EXPECT_EQ(log.Count("blade destroyed"), 0) << "a disposed table gets no more calls";
  EXPECT_FALSE(LuaBehaviour::GetBehaviours(go.Get())) << "the registry forgot it";
}

TEST_F(RestartTest, ExecuteRestartFromLuaRunsInsideTheCall) {
  const int checks = GameVersion::CheckCount();
  auto oldEnv = LuaModule::Instance()._luaEnv;
  // The calling environment is replaced while its call runs; it stays usable until it returns.
  auto r = oldEnv->DoString("Halvorn.Main.Instance:executeRestart(); return 'returned'");
  EXPECT_EQ(r.at(0).As<std::string>(), "returned");
  EXPECT_EQ(GameVersion::CheckCount(), checks + 1);
  EXPECT_FALSE(main().isRestart);
  EXPECT_NE(LuaModule::Instance()._luaEnv, oldEnv);
  Frames(2, 0.1);
  EXPECT_TRUE(oldEnv->IsDisposed());
}

}  // namespace
}  // namespace Halvorn::AppTest
