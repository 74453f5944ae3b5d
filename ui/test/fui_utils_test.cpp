/*
 * Tests FUIUtils from both C++ and Lua: the log console, the extensions that Lua attaches to UI
 * object URLs, and the frame rate and quit calls. The state involved is static, so the fixture
 * clears it around each test and registers the Lua bindings before a test body creates its
 * Lua::State. Extension calls in Lua end up in UIObjectFactory, and the tests then create objects
 * through that factory to see what the scripts did.
 */
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackageLua.h"
#include "ui/FUIUtils.h"

namespace Halvorn::UI {
namespace {

class FUIUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FUIUtils::ResetForTests();
    UIPackage::RegisterUIPackageLua();
    RegisterFUIUtilsLua();
  }
  void TearDown() override {
    FUIUtils::ResetForTests();
    UIPackage::UIObjectFactory::Clear();
    // A static flag that QuitGame sets; left on, it would carry over into later tests.
    Engine::Application::quitRequested = false;
  }
};

TEST_F(FUIUtilsTest, ConsoleKeepsTheNewestHundredOnceSubscribed) {
  Engine::EngineLog::Log("before the console");
  FUIUtils::StartLogConsole();
  FUIUtils::StartLogConsole();  // not a second subscription
  // The console holds 100 entries with the newest first, so after m0 to m149 index 0 is m149 and
  // index 99 is m50.
  for (int i = 0; i < 150; ++i) Engine::EngineLog::Log("m" + std::to_string(i));
  auto console = FUIUtils::GetConsole();
  ASSERT_EQ(console.size(), 100u);
  EXPECT_EQ(console.front(), "m149");
  EXPECT_EQ(console.back(), "m50");
  // Had the second StartLogConsole subscribed again, m149 would fill both index 0 and index 1.
  EXPECT_EQ(console[1], "m148");  // each message once
}

TEST_F(FUIUtilsTest, ExtensionsGivePeersAndSurviveErrors) {
  Lua::State lua;
  lua.DoString(R"(
    WithPeer = { Extend = function(obj, url) obj.name = url; return { kind = "peer" } end }
    NoTable = { Extend = function(obj, url) return 7 end }
    Broken = { Extend = function(obj, url) error("extend broke") end }
    FUIUtils.SetExtension("ui://HotUpdate/Main", "GComponent", WithPeer)
    FUIUtils.SetExtension("ui://HotUpdate/Tip", "GComponent", NoTable)
    FUIUtils.SetExtension("ui://HotUpdate/Bad", "GComponent", Broken)
  )");
  auto main = UIPackage::UIObjectFactory::NewObject("ui://HotUpdate/Main");
  ASSERT_TRUE(main);
  EXPECT_NE(dynamic_cast<UIPackage::GComponent*>(main.get()), nullptr);
  EXPECT_EQ(main->name, "ui://HotUpdate/Main");
  ASSERT_TRUE(main->peerTable);
  EXPECT_EQ(main->peerTable->Get<std::string>("kind"), "peer");

  // Extend returned 7 here, which is not a table, so the object is still created but has no peer.
  auto tip = UIPackage::UIObjectFactory::NewObject("ui://HotUpdate/Tip");
  ASSERT_TRUE(tip);
  EXPECT_FALSE(tip->peerTable);

  // Opened only now, so the count of one covers just the failing extension.
  Engine::LogCapture log;
  auto bad = UIPackage::UIObjectFactory::NewObject("ui://HotUpdate/Bad");
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->peerTable);
  EXPECT_EQ(log.Count("创建扩展ui://HotUpdate/Bad失败！", Engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains("extend broke"));

  UIPackage::UIObjectFactory::Clear();  // registrations reset
  EXPECT_FALSE(UIPackage::UIObjectFactory::NewObject("ui://HotUpdate/Main"));
}

TEST_F(FUIUtilsTest, FrameRateConsoleAndQuitFromLua) {
  Lua::State lua;
  lua.DoString(R"(
    FUIUtils.SetFrameRate(60)
    FUIUtils.StartLogConsole()
    FUIUtils.ReplaceFont("a", "b")
    FUIUtils.QuitGame()
  )");
  EXPECT_EQ(FUIUtils::FrameRate, 60);
  EXPECT_EQ(Engine::Application::targetFrameRate, 60);
  EXPECT_TRUE(Engine::Application::quitRequested);
  // Logged after the Lua call subscribed the console, so it is the newest entry: index 1 in Lua,
  // where C++ would read index 0.
  Engine::EngineLog::Log("hello console");
  EXPECT_EQ(lua.DoString("return FUIUtils.GetConsole()[1], FUIUtils.linkList[1], FUIUtils.FrameRate")[0].As<std::string>(),
            "hello console");
  FUIUtils::SetFrameRate(30);
}

}  // namespace
}  // namespace Halvorn::UI
