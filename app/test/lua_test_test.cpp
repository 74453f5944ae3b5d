// The development runner: what it runs when it starts, what it drives each frame, its bundle load
// test; the hot-reload names and watcher set-up on the main thread; two scene switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/LuaTest.h"
#include "app/MainLua.h"
#include "luaenv/LuaBehaviourBase.h"
#include "app/test/AppFixture.h"
#include "core/DirectoryWatcher.h"
#include "core/KTool.h"
#include "core/Util.h"
#include "luaenv/LuaFileWatcher.h"
#include "luaenv/LuaHotReload.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/lua/Error.h"
#include "platform/lua/State.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/ResMgr.h"
#include "ui/CustomGLoader.h"

namespace Halvorn::AppTest {
namespace {

namespace fs = std::filesystem;

// Tests write Lua sources, start a runner and then step the driver; the scripts run in that first
// step, not when the component is added.
class LuaTestRunner : public AppFixture {
 protected:
  // The fields can be set after AddComponent because the start routine has not run yet. A caller
  // may change more of them before its first driver step.
  LuaTest& StartRunner(const std::string& second = "") {
    auto go = Engine::GameObject::Create("LuaTest");
    runner_ = go->AddComponent<LuaTest>();
    runner_->DebugPlainLua = true;
    runner_->secondInitLua = second;
    return *runner_;
  }
  // Both modules append to one global, so its text records order and repeats: "init;second;" means
  // each ran once, init first.
  static void WriteInit() {
    WriteLua("app/init/init.lua", "RUNS = (RUNS or '') .. 'init;' return {}\n");
    WriteLua("second.lua", "RUNS = (RUNS or '') .. 'second;' return {}\n");
  }
  // A global that was never set reads as the empty text, so this also works before any script has
  // run.
  static std::string Runs() {
    return LuaModule::Instance()._luaEnv->Global<std::optional<std::string>>("RUNS").value_or("");
  }
  Engine::Ref<LuaTest> runner_;
};

TEST_F(LuaTestRunner, RunsInitOnItsFirstStepWithoutTheAppStartUp) {
  WriteInit();
  // The frame rate and the loader extension are put into a known other state first, so the values
  // checked after the step must come from the runner.
  Engine::Application::targetFrameRate = -1;
  UIPackage::UIObjectFactory::Clear();
  LuaTest& t = StartRunner();
  EXPECT_EQ(LuaTest::Instance.Get(), &t);
  // The runner also registers itself as the Main instance, so code that asks for Main finds it.
  EXPECT_EQ(Main::Instance.Get(), static_cast<Main*>(&t));
  EXPECT_EQ(t.BundleGCInterval, 5.f);
  driver.Step(0.01);
  EXPECT_EQ(Runs(), "init;");
  EXPECT_EQ(UIPackage::UIObjectFactory::LoaderExtension(), UI::CustomGLoader::TypeName);
  EXPECT_EQ(Engine::Application::targetFrameRate, 30) << "paced like the app, not spinning";
  Frames(3);
  EXPECT_EQ(Runs(), "init;") << "runs once";
  EXPECT_FALSE(log.Contains("Update")) << "no update check";
  // Destruction takes effect during the next step, after which both instance references test
  // false.
  Engine::Object::Destroy(t.gameObject());
  driver.Step(0.01);
  EXPECT_FALSE(LuaTest::Instance);
  EXPECT_FALSE(Main::Instance);
}

// The Lua error does not escape from the driver step. It is kept in StartError, with the name of
// the failing start routine in front of the script's own message.
TEST_F(LuaTestRunner, AFailingInitIsTheStartError) {
  WriteLua("app/init/init.lua", "error('init cannot find its config')\n");
  StartRunner();
  driver.Step(0.01);
  ASSERT_TRUE(Main::StartError);
  EXPECT_NE(Main::StartError->find("LuaTest.Start: "), std::string::npos) << *Main::StartError;
  EXPECT_NE(Main::StartError->find("init cannot find its config"), std::string::npos) << *Main::StartError;
}

TEST_F(LuaTestRunner, LuaComponentsFromTemplatesWorkUnderTheRunner) {
  WriteLua("app/init/init.lua",
           "MADE = Halvorn.LuaBehaviour.Create('prefabs/nothere', 'Comp/None') ~= nil\n"
           "PRE = Halvorn.PreLuaBehaviour.Create('prefabs/nothere', 'Comp/None') ~= nil\nreturn {}\n");
  // Both hooks are cleared before registration and start, so finding them set afterwards shows
  // that one of those two steps installed them.
  LuaBehaviourTemplates::Instantiate = nullptr;
  LuaBehaviourTemplates::ReleasePrefab = nullptr;
  RegisterFrameworkLua();
  StartRunner();
  driver.Step(0.01);
  EXPECT_FALSE(Main::StartError) << *Main::StartError;
  // The templates are asked of the asset requests (which find none here), not refused unconfigured.
  EXPECT_EQ(log.Count("no template instantiation is configured"), 0);
  EXPECT_TRUE(LuaBehaviourTemplates::Instantiate);
  EXPECT_TRUE(LuaBehaviourTemplates::ReleasePrefab);
}

TEST_F(LuaTestRunner, RunsTheSecondModuleAfterInitWhenSet) {
  WriteInit();
  StartRunner("second");
  driver.Step(0.01);
  EXPECT_EQ(Runs(), "init;second;");
}

// With the plain switch off, init and the module it requires are both found in luaSourceDir. The
// outside.lua file really exists one level above that folder, so the error for '../outside' comes
// from refusing the path and not from a missing file.
TEST_F(LuaTestRunner, ASourceFolderServesModulesTheUsualPlacesLack) {
  const fs::path dir = fs::path(DataDir()) / "dev-src";
  fs::create_directories(dir / "app" / "init");
  std::ofstream(dir / "app" / "init" / "init.lua") << "RUNS = 'dev;' require('extra') return {}\n";
  std::ofstream(dir / "extra.lua") << "RUNS = RUNS .. 'extra;' return {}\n";
  std::ofstream(fs::path(DataDir()) / "outside.lua") << "RUNS = 'escaped' return {}\n";
  LuaTest& t = StartRunner();
  t.DebugPlainLua = false;
  t.luaSourceDir = dir.string();
  driver.Step(0.01);
  EXPECT_EQ(Runs(), "dev;extra;");
  auto& env = *LuaModule::Instance()._luaEnv;
  EXPECT_THROW(env.DoString("require('../outside')"), Lua::Error);
  EXPECT_EQ(Runs(), "dev;extra;");
  fs::remove_all(dir);
}

TEST_F(LuaTestRunner, LuaSeesTheRunnerAndScenesAddTheMarkerByName) {
  // Adds the LuaTest class to Lua, which the script below needs in order to reach
  // Halvorn.LuaTest.Instance.
  RegisterLuaTestLua();
  WriteInit();
  LuaTest& t = StartRunner("second");
  driver.Step(0.01);
  auto& env = *LuaModule::Instance()._luaEnv;
  // Reads two fields, writes one and compares instances in a single chunk. The write to bundleName
  // has to arrive in the C++ object, so Lua is working on the runner itself and not on a copy.
  auto got = env.DoString(
      "local t = Halvorn.LuaTest.Instance "
      "t.bundleName = 'x/y' "
      "return t.secondInitLua, t.BundleGCInterval, Halvorn.Main.Instance == t");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].As<std::string>(), "second");
  EXPECT_EQ(got[1].As<double>(), 5.0);
  EXPECT_TRUE(got[2].As<bool>());
  EXPECT_EQ(t.bundleName, "x/y");
  // Attaches the hot-reload marker by its registered name, as a scene would, and expects it to
  // start disabled.
  auto marker = t.gameObject()->AddComponent("Halvorn.LuaHotReload");
  ASSERT_TRUE(marker);
  EXPECT_FALSE(dynamic_cast<LuaHotReload*>(marker.Get())->IsEnable);
}

TEST_F(LuaTestRunner, DebugBuildsLogTheDeviceBlock) {
  WriteInit();
  Engine::Application::isDebugBuild = true;
  StartRunner();
  driver.Step(0.01);
  EXPECT_TRUE(log.Contains(std::string(84, '=')));
  EXPECT_TRUE(log.Contains("DeviceModel = " + Engine::SystemInfo::deviceModel));
  EXPECT_TRUE(log.Contains("DataPath = " + Engine::Application::dataPath));
}

// The first step fills deviceName with a default bundle path, which is then replaced by a file
// that does not exist. A missing bundle is only logged: the task still ends as Succeeded.
TEST_F(LuaTestRunner, TheLoadTestReportsAMissingBundle) {
  WriteInit();
  LuaTest& t = StartRunner();
  driver.Step(0.01);
  EXPECT_EQ(t.deviceName, Engine::Application::streamingAssetsPath +
                              "/Bundles/Android/puzzle/texture/2b749ff370252f9db28daf9432465882");
  t.deviceName = (fs::path(DataDir()) / "missing.bundle").string();
  // The task runs up to its first wait inside this call, so both "Begin" lines are there before
  // any frame is stepped.
  Engine::Task<> task = t.testAsync();
  EXPECT_TRUE(log.Contains("Begin Task Async"));
  EXPECT_TRUE(log.Contains("Begin Async"));
  Frames(4);
  EXPECT_EQ(task.Status(), Engine::TaskStatus::Succeeded);
  EXPECT_TRUE(log.Contains("End Task Async"));
  EXPECT_TRUE(log.Contains("LuaTest: no bundle loaded from " + t.deviceName));
}

// LuaFileWatcher keeps its folder, queue and callback in static members, so this fixture sets the
// folder before each test and clears the rest afterwards.
class HotReloadNames : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LuaFileWatcher::LuaPath = "/game/Product/Lua/v2/";
  }
  void TearDown() override {
    // The watcher goes first so it can queue nothing more. A callback that does nothing then lets
    // Reload empty the queue, since a callback that throws would leave the names in place; only
    // after that is the callback removed.
    LuaFileWatcher::DisposeWatcher();
    LuaFileWatcher::ReloadFunction = [](const std::string&) {};
    LuaFileWatcher::Reload();  // empties the set
    LuaFileWatcher::ReloadFunction = nullptr;
    reloaded.clear();
    AppFixture::TearDown();
  }
  // Static so that callbacks without captures can append to it, which is also why TearDown has to
  // clear it.
  static inline std::vector<std::string> reloaded;
};

// The watched folder and the ".lua" ending are cut off, then backslashes become dots while forward
// slashes stay. So "ui\main\view.lua" gives ui.main.view, but "ui/main/view.lua" gives
// ui/main/view. Reload hands the name to the callback and leaves the queue empty.
TEST_F(HotReloadNames, ChangedPathsBecomeModuleNames) {
  LuaFileWatcher::ReloadFunction = [](const std::string& n) { reloaded.push_back(n); };
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/game/Product/Lua/v2/ui\\main\\view.lua", "ui.main.view"},
      {"/game/Product/Lua/v2/ui/main/view.lua", "ui/main/view"},
      {"/game/Product/Lua/v2/top.lua", "top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    reloaded.clear();
    LuaFileWatcher::LuaFileOnChanged(c.path);
    EXPECT_TRUE(log.Contains(std::string("require:") + c.name));
    LuaFileWatcher::Reload();
    EXPECT_EQ(reloaded, std::vector<std::string>{c.name});
    EXPECT_TRUE(log.Contains(std::string("Reload:") + c.name));
    EXPECT_TRUE(LuaFileWatcher::ChangedFiles().empty());
  }
}

// The queue holds a name once however often it is reported, so repeated saves cost a single
// reload.
TEST_F(HotReloadNames, OneFileSavedThreeTimesIsQueuedOnce) {
  for (int i = 0; i < 3; ++i) LuaFileWatcher::LuaFileOnChanged("/game/Product/Lua/v2/a/b.lua");
  EXPECT_EQ(LuaFileWatcher::ChangedFiles(), std::vector<std::string>{"a/b"});
}

// A path that lacks the folder prefix cannot be turned into a module name, so nothing is queued
// for it.
TEST_F(HotReloadNames, APathOutsideTheFolderIsSkippedWithALogLine) {
  LuaFileWatcher::LuaFileOnChanged("/elsewhere/x.lua");
  EXPECT_TRUE(LuaFileWatcher::ChangedFiles().empty());
  EXPECT_TRUE(log.Contains("/elsewhere/x.lua is outside /game/Product/Lua/v2/, skipped"));
}

// The callback throws on the first name, yet both a and b stay queued and the exception reaches
// the caller. The second Reload then delivers them in their original order, which means names are
// dropped only when the whole pass succeeds.
TEST_F(HotReloadNames, AFailedReloadKeepsEveryNameForTheNextReload) {
  LuaFileWatcher::LuaFileOnChanged("/game/Product/Lua/v2/a.lua");
  LuaFileWatcher::LuaFileOnChanged("/game/Product/Lua/v2/b.lua");
  bool fail = true;
  LuaFileWatcher::ReloadFunction = [&fail](const std::string& n) {
    if (fail) throw std::runtime_error("bad " + n);
    reloaded.push_back(n);
  };
  EXPECT_THROW(LuaFileWatcher::Reload(), std::runtime_error);
  EXPECT_EQ(LuaFileWatcher::ChangedFiles(), (std::vector<std::string>{"a", "b"}));
  fail = false;
  LuaFileWatcher::Reload();
  EXPECT_EQ(reloaded, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(LuaFileWatcher::ChangedFiles().empty());
}

// With no global hotfix function in Lua there is nothing to call on a change, so creation stops
// with a log line saying that no hot-reload method exists. Neither the watcher nor the callback is
// set.
TEST_F(HotReloadNames, WithoutHotfixNoWatcherIsInstalled) {
  auto& env = *LuaModule::Instance()._luaEnv;
  LuaFileWatcher::CreateLuaFileWatcher(env);
  EXPECT_TRUE(log.Contains("没有热重载方法"));
  EXPECT_FALSE(LuaFileWatcher::Instance);
  EXPECT_FALSE(LuaFileWatcher::ReloadFunction);
}

TEST_F(HotReloadNames, HotfixIsCalledByReloadOnTheWatchedFolder) {
  auto& env = *LuaModule::Instance()._luaEnv;
  // hotfix has to be defined before the watcher is created, because creation looks it up and gives
  // up without it.
  env.DoString("HOT = '' function hotfix(name) HOT = HOT .. name .. ';' end");
  // The watched folder lies beside the data path: a dataPath of /r/packaged gives
  // /r/Product/Lua/v2/. Creating the watcher replaces the LuaPath that the fixture's SetUp
  // assigned.
  const std::string folder = fs::path(Engine::Application::dataPath).parent_path().string() + "/Product/Lua/v2/";
  fs::create_directories(folder);
  LuaFileWatcher::CreateLuaFileWatcher(env);
  EXPECT_EQ(LuaFileWatcher::LuaPath, folder);
  EXPECT_TRUE(log.Contains("开始监听lua文件变化 " + folder));
  ASSERT_TRUE(LuaFileWatcher::Instance);
  EXPECT_TRUE(LuaFileWatcher::Instance->IsWatching());
  // The change is reported by hand, so the result does not depend on when the system delivers file
  // events.
  LuaFileWatcher::LuaFileOnChanged(folder + "m.lua");
  LuaFileWatcher::Reload();
  EXPECT_EQ(env.Global<std::string>("HOT"), "m;");
  LuaFileWatcher::DisposeWatcher();
  EXPECT_FALSE(LuaFileWatcher::Instance);
  // The trailing slash makes the first parent_path() drop only the slash, so the second one yields
  // Product/Lua, and that is the folder removed.
  fs::remove_all(fs::path(folder).parent_path().parent_path());
}

// Constructing a watcher on a missing folder does not throw; it logs the path and stays idle.
// Dispose may still be called on such a watcher.
TEST(DirectoryWatcherTest, AMissingFolderIsLoggedAndNotWatched) {
  Engine::LogCapture log;
  const std::string dir = (fs::path(::testing::TempDir()) / "no-such-watch-dir").string();
  DirectoryWatcher w(dir, [](const std::string&) {});
  EXPECT_TRUE(log.Contains("create directory watcher"));
  EXPECT_TRUE(log.Contains(dir));
  EXPECT_FALSE(w.IsWatching());
  w.Dispose();
  EXPECT_FALSE(w.IsWatching());
}

// Ends with multi-touch on, so the disabled state does not remain for later tests in the process.
TEST(SceneSwitches, MultiTouchFollowsUtil) {
  Util::SetMultiTouchEnabled(false);
  EXPECT_FALSE(Engine::Input::multiTouchEnabled);
  Util::SetMultiTouchEnabled(true);
  EXPECT_TRUE(Engine::Input::multiTouchEnabled);
}

TEST(SceneSwitches, StaticReachesEveryDescendantButNotTheParent) {
  // This test has no fixture, so it clears the engine's objects itself, here and again at the end.
  Engine::FrameDriver::Reset();
  auto make = [](const char* name, Engine::GameObject* parent) {
    Engine::GameObject* go = Engine::GameObject::Create(name).Get();
    if (parent) go->transform()->SetParent(parent->transform());
    return go;
  };
  // Builds top > a, with b and d under a and c under b. Starting from a therefore covers the start
  // object, a nested branch and a sibling, while top shows that the switch does not travel upward.
  Engine::GameObject* top = make("top", nullptr);
  Engine::GameObject* a = make("a", top);
  Engine::GameObject* b = make("b", a);
  Engine::GameObject* c = make("c", b);
  Engine::GameObject* d = make("d", a);
  KTool::SetStaticRecursively(*a);
  EXPECT_FALSE(top->isStatic);
  for (auto* go : {a, b, c, d}) EXPECT_TRUE(go->isStatic) << go->name;
  Engine::FrameDriver::Reset();
}

}  // namespace
}  // namespace Halvorn::AppTest
