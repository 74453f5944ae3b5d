#include <gtest/gtest.h>

#include <cmath>

#include "luaenv/XLuaEvent.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/State.h"
#include "sdk/LocalNotification.h"
#include "sdk/LocalNotificationIOS.h"
#include "sdk/NotifyMgr.h"
#include "sdk/SdkLua.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Plugin = Android::ScriptedNotificationPlugin;

class NotifyMgrTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    RegisterSdkLua();
    Halvorn::XLuaEvent::Clear();
    lua.DoString("got = {}");
    for (const char* name : {"ClickNotify", "SetToken"})
      Halvorn::XLuaEvent::AddEvent(
          name, lua.DoString(std::string("return function(a) got[#got + 1] = '") + name + "=' .. tostring(a) end")[0]
                    .As<Lua::Function>());
    auto go = Engine::GameObject::Create("Main");
    mgr = go->AddComponent<NotifyMgr>();
  }
  void TearDown() override {
    Halvorn::XLuaEvent::Clear();
    SdkFixture::TearDown();
  }
  std::string Got() {
    return lua.DoString("local s = table.concat(got, ','); got = {}; return s")[0].As<std::string>();
  }
  Plugin& plugin() { return sdk->Notifications(); }

  Lua::State lua;
  Engine::Ref<NotifyMgr> mgr;
};

TEST_F(NotifyMgrTest, TheLifecycleOnlyWritesLogLines) {
  EXPECT_TRUE(log.Contains("NotifyMgr CleanNotification"));
  EXPECT_FALSE(NotifyMgr::Instance);
  driver.Step(1.0 / 30);
  EXPECT_EQ(NotifyMgr::Instance.Get(), mgr.Get());
  EXPECT_TRUE(log.Contains("NotifyMgr RegisterForNotifications"));
  log.Clear();
  driver.SetPause(true);
  EXPECT_FALSE(log.Contains("NotifyMgr CleanNotification"));
  driver.SetPause(false);
  EXPECT_EQ(log.Count("NotifyMgr CleanNotification"), 1);
  EXPECT_TRUE(plugin().Scheduled().empty());
}

TEST_F(NotifyMgrTest, SendNotifyFillsTheSeventeenArguments) {
  const size_t handles = sdk->LiveHandles();
  mgr->SendNotify(7, 60000, "Title", "Body", "Sub", Engine::Color(1.f, 0.5f, 0.f, 1.f), "big_icon", "ignored_icon",
                  "bell", "quest:7");
  ASSERT_EQ(plugin().Scheduled().count(7), 1u);
  const auto& n = plugin().Scheduled().at(7);
  EXPECT_EQ(n.delayMs, 60000);
  EXPECT_EQ(n.title, "Title");
  EXPECT_EQ(n.message, "Body");
  EXPECT_EQ(n.subMessage, "Sub");
  EXPECT_EQ(n.image, "");
  EXPECT_EQ(n.unused, "");
  EXPECT_EQ(n.sound, 1);
  EXPECT_EQ(n.soundName, "bell");
  EXPECT_EQ(n.vibrate, 0);
  EXPECT_EQ(n.lights, 0);
  EXPECT_EQ(n.bigIcon, "big_icon");
  EXPECT_EQ(n.smallIcon, "notify_icon_small");
  EXPECT_EQ(n.color, 0xFF8000);  // 127.5 rounds to the even 128
  EXPECT_EQ(n.package, Engine::Application::identifier);
  EXPECT_EQ(n.channel, "default");
  EXPECT_EQ(n.action.identifier, "quest:7");
  EXPECT_EQ(n.action.title, "");
  EXPECT_FALSE(n.action.icon.has_value());
  EXPECT_TRUE(n.action.foreground);
  EXPECT_EQ(n.action.targetObject, "Main");
  EXPECT_EQ(n.action.handlerMethod, "OnAction");
  EXPECT_EQ(n.action.setters, (std::vector<std::string>{"setIdentifier", "setTitle", "setIcon", "setForeground",
                                                        "setTargetGameObject", "setHandlerMethod"}));
  EXPECT_EQ(sdk->LiveHandles(), handles);  // the action's handle went with the call
}

TEST_F(NotifyMgrTest, ColoursBecomeBytesLikeTheEngine) {
  struct Case {
    Engine::Color c;
    int32_t rgb;
  } cases[] = {
      {{1.f, 0.5f, 0.f, 1.f}, 0xFF8000},
      {{2.f, -1.f, 1.f, 0.f}, 0xFF00FF},
      {{0.2f, 0.4f, 0.6f, 1.f}, 0x336699},
      {{0.5f / 255.f, 1.5f / 255.f, 0.f, 1.f}, 0x000200},
      // A channel that is not a number reads as 0.
      {{std::nanf(""), 0.5f, std::nanf(""), std::nanf("")}, 0x008000},
  };
  int32_t id = 1;
  for (const auto& c : cases) {
    mgr->SendNotify(id, 0, "", "", "", c.c, "", "", "", "");
    EXPECT_EQ(plugin().Scheduled().at(id).color, c.rgb) << id;
    ++id;
  }
}

TEST_F(NotifyMgrTest, ScheduledCancelledAndTappedFromLua) {
  auto r = lua.DoString(R"(
    local m = NotifyMgr.Instance
    return m
  )");
  EXPECT_TRUE(r[0].IsNil());  // not started yet
  driver.Step(1.0 / 30);
  r = lua.DoString(R"(
    local m = NotifyMgr.Instance
    m:SendNotify(1, 1000, "a", "b", "c", {1, 1, 1, 1}, "big", "min", "s", "gift")
    m:SendNotify(2, 2000, "a", "b", "c", {r = 0, g = 0, b = 1}, "big", "min", "s", "mail")
    m:SendNotify(2, 3000, "a", "b", "c", {r = 0, g = 1, b = 0}, "big", "min", "s", "mail2")
    m:StopNotify(1)
    m:StartCall()
    return m:GetImgId("icon_a"), m:GetImgId("icon_b"), m:GetImgId("icon_a")
  )");
  EXPECT_EQ(r[0].As<int32_t>(), Plugin::kFirstImageId);
  EXPECT_EQ(r[1].As<int32_t>(), Plugin::kFirstImageId + 1);
  EXPECT_EQ(r[2].As<int32_t>(), Plugin::kFirstImageId);
  EXPECT_TRUE(log.Contains("NotifyMgr GetImgId icon_b " + std::to_string(Plugin::kFirstImageId + 1)));
  EXPECT_EQ(plugin().Cancelled(), std::vector<int32_t>{1});
  EXPECT_EQ(plugin().CallLuaFunCount(), 1);
  ASSERT_EQ(plugin().Scheduled().size(), 1u);
  EXPECT_EQ(plugin().Scheduled().at(2).delayMs, 3000);
  EXPECT_EQ(plugin().Scheduled().at(2).color, 0x00FF00);
  EXPECT_EQ(plugin().Tap(1), 0);  // cancelled: nothing to tap
  EXPECT_EQ(plugin().Tap(2), 1);
  EXPECT_EQ(plugin().Tap(2), 0);  // a tap takes the notification away
  Android::NativeMessage::Send("Main", "SetToken", "push-1");
  EXPECT_EQ(Got(), "ClickNotify=mail2,SetToken=push-1");
  lua.DoString("NotifyMgr.Instance = nil");
  EXPECT_FALSE(NotifyMgr::Instance);
}

TEST_F(NotifyMgrTest, PluginErrorsReachTheCaller) {
  Android::AndroidJavaClass manager(LocalNotification::fullClassName);
  EXPECT_THROW(manager.CallStatic("SetNotification", {int32_t{1}}), Android::JavaException);
  EXPECT_THROW(manager.CallStatic("NoSuchMethod", {}), Android::JavaException);
  EXPECT_THROW(manager.CallStatic<int32_t>("GetImgId", {int32_t{3}}), Android::JavaException);
  EXPECT_THROW(Android::AndroidJavaObject("com.example.Missing", {}), Android::JavaException);
  const std::string saved = LocalNotification::fullClassName;
  LocalNotification::fullClassName = "com.example.Missing";
  EXPECT_THROW(mgr->StopNotify(3), Android::JavaException);
  LocalNotification::fullClassName = saved;
  EXPECT_EQ(LocalNotification::fullClassName, Plugin::kManagerClass);
  EXPECT_EQ(LocalNotification::actionClassName, Plugin::kActionClass);
}

TEST_F(NotifyMgrTest, TheIosTwinSchedulesNothing) {
  LocalNotificationIOS::RegisterForNotifications();
  LocalNotificationIOS::CleanNotification();
  LocalNotificationIOS::NotificationMessage("m", "t", 9, true);
  const auto now = std::chrono::system_clock::now();
  EXPECT_TRUE(LocalNotificationIOS::NotificationMessage("m", "t", now + std::chrono::hours(1), false));
  EXPECT_FALSE(LocalNotificationIOS::NotificationMessage("m", "t", now - std::chrono::hours(1), false));
  EXPECT_TRUE(sdk->Calls().empty());
  EXPECT_TRUE(plugin().Scheduled().empty());
}

}  // namespace
}  // namespace halvornsdk
