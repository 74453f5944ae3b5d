/*
 * Drives the scripted SDK through the Java bridge as game code does, then steps a FrameDriver so
 * queued answers reach a receiver component in the scene. The SDK is one shared object for the
 * process, so SetUp resets it and names the listener again before each test. Tests set a policy,
 * result or exception first, make the call, step frames, and then look at what the receiver got or
 * what the SDK recorded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/android/NativeMessage.h"
#include "platform/android/ScriptedNativeSdk.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"

namespace Android {
namespace {

// Stores the messages sent to one method name, in order of arrival. Other names return false, so a
// message sent to the wrong method never shows up in got.
class Receiver : public Engine::Component, public NativeMessageReceiver {
 public:
  std::string accepts = "HalvNativeBack";
  std::vector<std::string> got;
  bool OnNativeMessage(const std::string& method, const std::string& message) override {
    if (method != accepts) return false;
    got.push_back(message);
    return true;
  }
};

class ScriptedNativeSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    sdk_ = ScriptedNativeSdk::Shared();
    // Clears what an earlier test left in the shared SDK. It also forgets the listener, so the
    // name must be set after this line, or answers are dropped.
    sdk_->Reset();
    auto go = Engine::GameObject::Create("SdkListener");
    receiver_ = go->AddComponent<Receiver>().Get();
    activity_ = AndroidJavaClass(kPlayerClass).GetStaticObject("currentActivity");
    activity_.Call("setListenerObjectName", {std::string("SdkListener")});
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }

  std::shared_ptr<ScriptedNativeSdk> sdk_;
  Receiver* receiver_ = nullptr;
  AndroidJavaObject activity_;
  Engine::FrameDriver driver_;
};

TEST_F(ScriptedNativeSdkTest, RecordsCallsAndRefusesUnknownNamesAndArities) {
  activity_.Call("trackEvent", {std::string("e"), std::string("k"), std::string("v")});
  // The same name is accepted with three arguments and with two; one argument is refused below.
  activity_.Call("trackEvent", {std::string("e"), std::string("{}")});
  EXPECT_THROW(activity_.Call("trackEvent", {std::string("e")}), JavaException);
  EXPECT_THROW(activity_.Call("noSuchMethod"), JavaException);
  // The name and argument count are right, but the method returns nothing, so asking for a bool
  // raises.
  EXPECT_THROW(activity_.Call<bool>("requestLogin", {std::string("google")}), JavaException);  // wrong kind
  EXPECT_THROW(AndroidJavaClass("java.lang.Other").GetStaticObject("currentActivity"), JavaException);
  auto calls = sdk_->CallsTo("trackEvent");
  // Three trackEvent calls were made; the one refused for its argument count is not recorded.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ArgsText(), "e, k, v");
  EXPECT_EQ(calls[1].args.size(), 2u);
  EXPECT_EQ(sdk_->ListenerObjectName(), "SdkListener");
  // The SDK's 100, the crash-report call, the login relay and the 16 device services.
  EXPECT_EQ(ScriptedNativeSdk::MethodNames().size(), 118u);
}

TEST_F(ScriptedNativeSdkTest, ResultsOfTheAskedKindAndHandleRelease) {
  EXPECT_EQ(activity_.Call<std::string>("getDeviceID"), "scripted-device-0001");
  EXPECT_FALSE(activity_.Call<bool>("requestIsBindGoogle"));
  sdk_->SetResult("requestIsBindGoogle", true);
  EXPECT_TRUE(activity_.Call<bool>("requestIsBindGoogle"));
  // A Java null text comes back as nullopt, distinct from an empty string.
  EXPECT_EQ(activity_.Call<std::optional<std::string>>("getConfigValue", {std::string("k")}), std::nullopt);
  // Compared with a starting count because the fixture's own activity_ already holds a handle.
  const size_t live = sdk_->LiveHandles();
  {
    auto other = AndroidJavaClass(kPlayerClass).GetStaticObject("currentActivity");
    EXPECT_EQ(sdk_->LiveHandles(), live + 1);
  }
  EXPECT_EQ(sdk_->LiveHandles(), live);
}

struct PolicyCase {
  const char* name;
  AnswerPolicy policy;
  int frames;                       // frames stepped after the request
  std::vector<std::string> events;  // event names delivered, in order; "?" for a text that is not JSON
  std::string code;                 // code of the first answer
};

TEST_F(ScriptedNativeSdkTest, AnswerPolicies) {
  // A cancel is told from a success by its event name alone, as both carry "20000". The two "after
  // 3" rows bracket the delay: nothing after 2 frames, the answer after 3. The duplicate needs 2
  // frames because its copies arrive a frame apart.
  const PolicyCase cases[] = {
      {"success", AnswerPolicy::Success(), 1, {"onHalvLoginSuccess"}, "20000"},
      {"failure", AnswerPolicy::Failure("40100"), 1, {"onHalvLoginFailed"}, "40100"},
      {"cancel", AnswerPolicy::Cancel(), 1, {"onHalvCancelLogin"}, "20000"},
      {"no answer", AnswerPolicy::NoAnswer(), 5, {}, ""},
      {"after 3, not yet", AnswerPolicy::After(3), 2, {}, ""},
      {"after 3", AnswerPolicy::After(3), 3, {"onHalvLoginSuccess"}, "20000"},
      {"malformed", AnswerPolicy::Malformed(), 1, {"?"}, ""},
      {"duplicate", AnswerPolicy::Duplicate(), 2, {"onHalvLoginSuccess", "onHalvLoginSuccess"}, "20000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's policy and any answer still queued, such as the one the "after 3,
    // not yet" case leaves behind. The listener goes too, hence the next call.
    sdk_->Reset();
    activity_.Call("setListenerObjectName", {std::string("SdkListener")});
    receiver_->got.clear();
    sdk_->SetPolicy("requestLogin", c.policy);
    activity_.Call("requestLogin", {std::string("google")});
    EXPECT_TRUE(receiver_->got.empty());  // never within the call
    for (int i = 0; i < c.frames; ++i) driver_.Step(1.0 / 30);
    std::vector<std::string> events;
    std::string code;
    for (const auto& text : receiver_->got) {
      // With exceptions turned off, text that is not JSON parses to a discarded value, which is
      // listed as "?".
      auto j = nlohmann::json::parse(text, nullptr, false);
      events.push_back(j.is_discarded() ? "?" : j["event_name"].get<std::string>());
      // Keeps the first code only, so a later answer can't replace it.
      if (!j.is_discarded() && code.empty()) code = j["code"].get<std::string>();
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(ScriptedNativeSdkTest, CallsAreLoggedWithCredentialsMasked) {
  Engine::LogCapture log;
  activity_.Call("initDataSdk", {std::string("https://d"), std::string("sid-1"), std::string("app-secret-2"),
                                 std::string("aes-3"), std::string("dist")});
  activity_.Call("requestEmailLogin", {std::string("a@b.c"), std::string("pw-4")});
  EXPECT_TRUE(log.Contains("[native sdk] received initDataSdk(https://d, ***, ***, ***, dist)"));
  EXPECT_TRUE(log.Contains("[native sdk] received requestEmailLogin(***, ***)"));
  // Masking applies to the log line alone; the recorded arguments keep their full text.
  EXPECT_EQ(sdk_->CallsTo("requestEmailLogin")[0].ArgsText(), "a@b.c, pw-4");  // tests still see them
}

TEST_F(ScriptedNativeSdkTest, WithoutAListenerAnswersAreDropped) {
  // Undoes the listener name given in SetUp, while the receiver itself stays in the scene.
  sdk_->Reset();
  activity_.Call("requestInit", {std::string("1"), std::string("1"), true});
  driver_.Step(1.0 / 30);
  EXPECT_TRUE(receiver_->got.empty());
  // Zero shows that the answer was dropped, not left waiting for a listener to be named later.
  EXPECT_EQ(sdk_->PendingAnswers(), 0u);
}

TEST_F(ScriptedNativeSdkTest, AnswersToAMissingObjectAreLoggedNotDelivered) {
  Engine::LogCapture log;
  // Replaces the fixture's listener with a name that no scene object has.
  activity_.Call("setListenerObjectName", {std::string("Nobody")});
  activity_.Call("requestInit", {std::string("1"), std::string("1"), true});
  driver_.Step(1.0 / 30);
  EXPECT_TRUE(receiver_->got.empty());
  EXPECT_TRUE(log.Contains("SendMessage: object Nobody not found!"));
  // An answer that finds no object is used up, not tried again on later frames.
  EXPECT_EQ(sdk_->PendingAnswers(), 0u);
}

TEST_F(ScriptedNativeSdkTest, PaymentSuccessesCarryBothOrderIds) {
  const JavaArgs pay = {std::string("gem"), std::string("cp-1"), std::string("S"), std::string("R")};
  activity_.Call("requestPay", pay);
  // Paying again with the same "cp-1" counts as a new payment and gets its own store order id.
  activity_.Call("requestPay", pay);
  sdk_->SetPolicy("coinsPay", AnswerPolicy::Duplicate());
  // The game's order id is the fourth argument here but the second in requestPay, so the answer
  // must pick it by method.
  activity_.Call("coinsPay", {std::string("S"), std::string("R"), std::string("gem"), std::string("cp-2")});
  // The second copy of the coinsPay answer comes on frame 2; the third step would reveal a surplus
  // answer. Two requestPay answers plus two copies make 4.
  for (int i = 0; i < 3; ++i) driver_.Step(1.0 / 30);
  ASSERT_EQ(receiver_->got.size(), 4u);
  std::vector<std::string> cp, store;
  for (const auto& text : receiver_->got) {
    auto data = nlohmann::json::parse(text)["data"];
    cp.push_back(data["cp_order_id"]);
    store.push_back(data["order_id"]);
  }
  EXPECT_EQ(cp, (std::vector<std::string>{"cp-1", "cp-1", "cp-2", "cp-2"}));
  EXPECT_NE(store[0], store[1]);  // two payments
  EXPECT_EQ(store[2], store[3]);  // one payment answered twice
  EXPECT_EQ(JavaValueText(int64_t{60000}), "60000");
}

TEST_F(ScriptedNativeSdkTest, NotificationPluginClassesLiveInTheSameRuntime) {
  AndroidJavaObject action(ScriptedNotificationPlugin::kActionClass, {});
  action.Call("setIdentifier", {std::string("x")});
  EXPECT_THROW(action.Call("setColour", {std::string("red")}), JavaException);
  // The text "yes" is not converted to a bool; the setter wants the exact type.
  EXPECT_THROW(action.Call("setForeground", {std::string("yes")}), JavaException);
  EXPECT_THROW(AndroidJavaObject("com.example.Other", {}), JavaException);
  AndroidJavaClass manager(ScriptedNotificationPlugin::kManagerClass);
  EXPECT_THROW(manager.CallStatic("CancelPendingNotification", {int64_t{1}}), JavaException);  // not an int
  manager.CallStatic("CancelPendingNotification", {int32_t{1}});
  // A single entry shows that the call refused for its int64_t argument left no trace.
  EXPECT_EQ(sdk_->Notifications().Cancelled(), std::vector<int32_t>{1});
  sdk_->Reset();
  EXPECT_TRUE(sdk_->Notifications().Cancelled().empty());
}

TEST_F(ScriptedNativeSdkTest, KeepsOnlyTheLatestCalls) {
  // The events are numbered 0 to 4105. With 4096 kept, the oldest left is number 10 and the newest
  // 4105.
  const size_t total = ScriptedNativeSdk::kKeptCalls + 10;
  for (size_t i = 0; i < total; ++i)
    activity_.Call("trackEvent", {std::string("e"), std::string("k"), std::to_string(i)});
  // setListenerObjectName and the first calls are forgotten; the newest is last.
  ASSERT_EQ(sdk_->Calls().size(), ScriptedNativeSdk::kKeptCalls);
  EXPECT_EQ(sdk_->Calls().front().ArgsText(), "e, k, 10");
  EXPECT_EQ(sdk_->Calls().back().ArgsText(), "e, k, " + std::to_string(total - 1));
}

TEST_F(ScriptedNativeSdkTest, AMethodSetToThrowRaisesAndIsRecorded) {
  sdk_->SetThrows("updateUserInfo", "java.lang.IllegalStateException: x");
  // Parentheses make eight equal arguments, the count used for this method; braces would make a
  // list of two.
  EXPECT_THROW(activity_.Call("updateUserInfo", JavaArgs(8, std::string("a"))), JavaException);
  EXPECT_EQ(sdk_->CallsTo("updateUserInfo").size(), 1u);
  // Reset also removes the exception, so the same call succeeds below.
  sdk_->Reset();
  EXPECT_NO_THROW(activity_.Call("updateUserInfo", JavaArgs(8, std::string("a"))));
}

TEST_F(ScriptedNativeSdkTest, PoliciesByName) {
  using O = AnswerPolicy::Outcome;
  // Rows without an outcome are texts Parse must refuse, and their other columns are not read.
  // Names are case-sensitive, a colon needs a value after it, "cancel" takes none, and a very
  // large frame count is refused. Accepted rows show "40001" even for a success, because
  // failureCode keeps its default unless a code is given.
  const struct {
    const char* text;
    std::optional<O> outcome;
    std::string code;
    int after, copies;
  } cases[] = {
      {"success", O::Success, "40001", 1, 1},     {"failure", O::Failure, "40001", 1, 1},
      {"failure:50001", O::Failure, "50001", 1, 1}, {"cancel", O::Cancel, "40001", 1, 1},
      {"none", O::NoAnswer, "40001", 1, 1},       {"malformed", O::Malformed, "40001", 1, 1},
      {"duplicate", O::Success, "40001", 1, 2},   {"after:5", O::Success, "40001", 5, 1},
      {"after:", std::nullopt, "", 0, 0},          {"after:x", std::nullopt, "", 0, 0},
      {"after:99999999", std::nullopt, "", 0, 0},  {"failure:", std::nullopt, "", 0, 0},
      {"cancel:1", std::nullopt, "", 0, 0},        {"Success", std::nullopt, "", 0, 0},
      {"", std::nullopt, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = AnswerPolicy::Parse(c.text);
    // An ASSERT, so a mismatch ends the test before an empty optional is dereferenced.
    ASSERT_EQ(p.has_value(), c.outcome.has_value());
    if (!p) continue;
    EXPECT_EQ(p->outcome, *c.outcome);
    EXPECT_EQ(p->failureCode, c.code);
    EXPECT_EQ(p->afterFrames, c.after);
    EXPECT_EQ(p->copies, c.copies);
  }
}

TEST_F(ScriptedNativeSdkTest, TheLoginRelayAnswersToSdkModel) {
  auto relay = Engine::GameObject::Create(ScriptedNativeSdk::kRelayObject)->AddComponent<Receiver>();
  // The relay sends to another method name than the listener's answers, so the receiver's default
  // would turn its messages away.
  relay->accepts = "JavaCallLua";
  activity_.Call("doLogin", {std::string(R"({"luaFun":"OnRelay","t":1})")});
  // Text that isn't a JSON object gets no answer and raises nothing, which is why only one message
  // arrives below.
  activity_.Call("doLogin", {std::string("no luaFun")});
  EXPECT_TRUE(relay->got.empty());
  driver_.Step(1.0 / 30);
  ASSERT_EQ(relay->got.size(), 1u);
  // Compared as whole text, so the order of the keys counts as well as their values.
  EXPECT_EQ(relay->got[0], R"({"luaFun":"OnRelay","code":"20000","data":{"account_id":"scripted-account-0001"}})");
  EXPECT_TRUE(receiver_->got.empty());  // not an answer to the listener
  sdk_->SetPolicy("doLogin", AnswerPolicy::Failure("40009"));
  activity_.Call("doLogin", {std::string(R"({"luaFun":"OnRelay"})")});
  driver_.Step(1.0 / 30);
  ASSERT_EQ(relay->got.size(), 2u);
  // A failure leaves the "data" key out altogether, not set to null or an empty object.
  EXPECT_EQ(relay->got[1], R"({"luaFun":"OnRelay","code":"40009"})");
}

}  // namespace
}  // namespace Android
