// SDK answers nested far too deep (300,000 levels, 600 KB) arrive as native messages and are
// dropped as answers that are not JSON, instead of overflowing the stack in the copy and dump of
// the status-code answer or the dump of the login account id.
#include <gtest/gtest.h>

#include <string>

#include "luaenv/XLuaEvent.h"
#include "platform/android/NativeMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/test/NestedJson.h"
#include "platform/lua/State.h"
#include "sdk/SDKListener.h"
#include "sdk/SdkModel.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

const std::string deep = Engine::test::NestedJson(300'000);

class NestedAnswersTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    SdkModel::ResetForTests();
    Halvorn::XLuaEvent::Clear();
    lua.DoString("got = 0");
    for (const char* name : {"SkuDetail", "PublishCenterSkuDetail", "onErrorResult", "onCustomEvent"})
      Halvorn::XLuaEvent::AddEvent(name, lua.DoString("return function() got = got + 1 end")[0].As<Lua::Function>());
    Engine::GameObject::Create("SDKListener")->AddComponent<SDKListener>();
  }
  void TearDown() override {
    Halvorn::XLuaEvent::Clear();
    SdkModel::ResetForTests();
    SdkFixture::TearDown();
  }
  Lua::State lua;
};

TEST_F(NestedAnswersTest, AStatusCodeAnswerNestedTooDeepIsDropped) {
  for (const char* event : {"onHalvSkuSuccess", "onHalvSkuFailed", "onHalvQueryPublishCenterGoodsSuccess"}) {
    SCOPED_TRACE(event);
    log.Clear();
    const std::string answer = std::string(R"({"code":"20000","event_name":")") + event + R"(","data":)" + deep + "}";
    Android::NativeMessage::Send("SDKListener", "HalvNativeBack", answer);
    EXPECT_EQ(log.Count("SDKListener: answer dropped, not a JSON object", Engine::LogType::Warning), 1);
  }
  EXPECT_EQ(lua.Global<int>("got"), 0);
  // A sound answer still reaches Lua.
  Android::NativeMessage::Send("SDKListener", "HalvNativeBack", R"({"code":"20000","event_name":"onHalvSkuSuccess","data":[]})");
  EXPECT_EQ(lua.Global<int>("got"), 1);
}

TEST_F(NestedAnswersTest, ALoginAnswerWithAnAccountIdNestedTooDeepSetsNoAccount) {
  SdkModel::SetLoginInfo(R"({"data":{"account_id":7}})");
  EXPECT_EQ(SdkModel::AccountId, "7");
  const std::string answer = R"({"data":{"account_id":)" + deep + "}}";
  SdkModel::SetLoginInfo(answer);
  EXPECT_EQ(SdkModel::AccountId, "7");  // kept, as for any answer that is not JSON
  EXPECT_EQ(SdkModel::LoginInfo(), answer);
}

}  // namespace
}  // namespace halvornsdk
