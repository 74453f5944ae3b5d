/*
 * Exercises SdkModel, a component whose login state is kept in statics, from C++, from Lua and
 * through native messages. Calls go out by name through CallSDK to the Java side. Messages come in
 * as JSON whose luaFun field picks the Lua event that gets the whole text. Since the statics
 * outlive the component, the fixture resets them both before and after a test.
 */
#include <gtest/gtest.h>

#include "luaenv/XLuaEvent.h"
#include "platform/android/NativeMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "sdk/AndroidSdkPlatform.h"
#include "sdk/SdkLua.h"
#include "sdk/SdkModel.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class SdkModelTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    // Must come before the component is added: creating it sets Instance and the platform, and a
    // later reset could take them away again.
    SdkModel::ResetForTests();
    Lua::RegisterEngineLua();
    RegisterSdkLua();
    Halvorn::RegisterXLuaEventLua();
    go = Engine::GameObject::Create("SdkModel");
    model = go->AddComponent<SdkModel>().Get();
  }
  void TearDown() override {
    Halvorn::XLuaEvent::Clear();
    // A test may already have destroyed the object, in which case the reference is empty and there
    // is nothing left to destroy.
    if (go) Engine::Object::DestroyImmediate(go.Get());
    SdkModel::ResetForTests();
    SdkFixture::TearDown();
  }
  Engine::Ref<Engine::GameObject> go;
  // A plain pointer into the component of go, so it must not be used once that object is
  // destroyed.
  SdkModel* model = nullptr;
};

TEST_F(SdkModelTest, CreationTakesTheInstanceAndThePlatform) {
  EXPECT_EQ(SdkModel::Instance.Get(), model);
  ASSERT_NE(SdkModel::_platformBase, nullptr);
  EXPECT_NE(dynamic_cast<AndroidSdkPlatform*>(SdkModel::_platformBase.get()), nullptr);
}

// Two different names, DoLogin and BuglyId, both end in the Java method doLogin. Lookup is
// case-sensitive, so "doLogin" itself is not found. Missing and empty data are refused alike, with
// a logged error and no Java call.
TEST_F(SdkModelTest, CallSdkDispatchesByName) {
  struct Case {
    std::optional<std::string> func, data;
    std::vector<std::string> logins;
    const char* error;
  };
  const Case cases[] = {
      {"DoLogin", R"({"t":1})", {R"({"t":1})"}, nullptr},
      {"BuglyId", "b", {"b"}, nullptr},
      {"DoLogin", "", {}, "输入的参数是空"},
      {"DoLogin", std::nullopt, {}, "输入的参数是空"},
      {"doLogin", "x", {}, "找不到方法 doLogin"},
      {"Pay", "x", {}, "找不到方法 Pay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.func.value_or("(none)") + " / " + c.data.value_or("(none)"));
    sdk->ClearCalls();
    // Cleared per case, so that an error logged by an earlier row is not counted again.
    log.Clear();
    model->CallSDK(c.func, c.data);
    EXPECT_EQ(CallsTo("doLogin"), c.logins);
    if (c.error)
      EXPECT_EQ(log.Count(c.error), 1);
    else
      EXPECT_EQ(log.Count("", Engine::LogType::Error), 0);
  }
}

TEST_F(SdkModelTest, NativeMessageRaisesTheNamedLuaEventWithTheWholeText) {
  Lua::State lua;
  lua.DoString(R"(
    Halvorn.XLuaEvent.AddEvent("OnLogin", function(text) LOGIN_TEXT = text end)
  )");
  const std::string text = R"({"luaFun":"OnLogin","token":"tk-7781","extra":{"a":1}})";
  // The receiver is found by object name, so this relies on SetUp naming the object "SdkModel".
  // The result 1 confirms that one receiver took the message.
  EXPECT_EQ(Android::NativeMessage::Send("SdkModel", "JavaCallLua", text), 1);
  EXPECT_EQ(lua.Global<std::string>("LOGIN_TEXT"), text);
  // The login text with its token stays out of the log.
  EXPECT_FALSE(log.Contains("tk-7781"));

  model->JavaCallLua(R"({"token":"tk-7781"})");
  EXPECT_EQ(log.Count("========luaFun id not found ==============="), 1);
  // Text that is not JSON ends in the same log line as an object without luaFun, so the running
  // count goes from 1 to 2.
  model->JavaCallLua("not json");
  EXPECT_EQ(log.Count("========luaFun id not found ==============="), 2);
  EXPECT_FALSE(log.Contains("tk-7781"));
}

TEST_F(SdkModelTest, LoginInfoSetsTheAccountId) {
  SdkModel::SetLoginInfo(R"({"data":{"account_id":"7"}})");
  EXPECT_EQ(SdkModel::AccountId, "7");
  // An answer without an account id still replaces the stored login text, but the earlier id "7"
  // stays.
  SdkModel::SetLoginInfo(R"({"other":1})");
  EXPECT_EQ(SdkModel::AccountId, "7");
  EXPECT_EQ(SdkModel::LoginInfo(), R"({"other":1})");
  // A number is kept as its digits, so 42 becomes the text "42".
  SdkModel::SetLoginInfo(R"({"data":{"account_id":42}})");
  EXPECT_EQ(SdkModel::AccountId, "42");
  // Only texts and numbers are ids.
  for (const char* bad : {R"({"data":{"account_id":{"x":1}}})", R"({"data":{"account_id":true}})",
                          R"({"data":{"account_id":[1]}})"}) {
    SCOPED_TRACE(bad);
    SdkModel::SetLoginInfo(bad);
    EXPECT_EQ(SdkModel::AccountId, "42");
  }
  // One line for each refused kind: object, boolean and array. The answer without an id above is
  // not reported.
  EXPECT_EQ(log.Count("SdkModel: the login's account id is neither a text nor a number"), 3);
}

TEST_F(SdkModelTest, LuaSurfaceAndStateOutlivesTheComponent) {
  Lua::State lua;
  lua.DoString(R"(
    local M = halvornsdk.SdkModel
    M.LoginInfo = '{"data":{"account_id":"9"}}'
    M.IsReLogin = true
    ACCOUNT = M.AccountId
  )");
  EXPECT_EQ(lua.Global<std::string>("ACCOUNT"), "9");
  EXPECT_TRUE(SdkModel::IsReLogin);
  // Destroying the component empties Instance, while the login statics stay. A later scene can
  // then still see who is logged in.
  Engine::Object::DestroyImmediate(go.Get());
  EXPECT_FALSE(SdkModel::Instance);
  EXPECT_TRUE(SdkModel::IsReLogin);
  EXPECT_EQ(SdkModel::AccountId, "9");
}

// Lua finds the first scene's component as Instance, can make one, and AddComponent knows the type.
TEST_F(SdkModelTest, LuaReachesTheComponentAndCanMakeOne) {
  Lua::State lua;
  lua.DoString(R"(
    local M = halvornsdk.SdkModel
    SAME = M.Instance ~= nil
    M.Instance:CallSDK("DoLogin", '{"u":1}')
    local made = M()
    MADE_IS_INSTANCE = M.Instance == made
    local go = Engine.GameObject.New("Other")
    ADDED = go:AddComponent("halvornsdk.SdkModel") ~= nil
  )");
  EXPECT_TRUE(lua.Global<bool>("SAME"));
  EXPECT_EQ(CallsTo("doLogin"), std::vector<std::string>{R"({"u":1})"});
  EXPECT_TRUE(lua.Global<bool>("MADE_IS_INSTANCE"));
  EXPECT_TRUE(lua.Global<bool>("ADDED"));
}

}  // namespace
}  // namespace halvornsdk
