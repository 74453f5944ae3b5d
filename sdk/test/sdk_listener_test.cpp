/*
 * Feeds JSON answers to an SDKListener and checks which Lua events come out, in what order and
 * with what text. Answers are handed straight to HalvNativeBack, or come from the scripted native
 * SDK after a request, in which case they arrive only while frames are stepped. A recording Lua
 * function hooked to the known events appends "event|argument" to the Lua global got. Got and
 * Names read that record and empty it, so an expectation covers just what was raised since the
 * previous read, and an unread event shows up in the next one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "luaenv/XLuaEvent.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/State.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"
#include "sdk/SDKListener.h"
#include "sdk/UserDataCenterModule.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Android::AnswerPolicy;

// The Lua events the receiver raises.
const char* const kLuaEvents[] = {
    "onErrorResult",
    "onCustomEvent",
    "Login",
    "LoginCancel",
    "Bind",
    "Unbind",
    "GoogleRcharge",
    "HalvCheckstandPay",
    "SkuDetail",
    "PublishCenterSkuDetail",
    "SetToken",
    "onRewardLoadStateChanged",
    "onRewardPlayStateChanged",
    "verifyResult",
    "customHead",
    "loadBindInfo",
    "QuestionnaireCallback",
    "QuestionnaireFinish",
    "getEmailCode",
    "checkBindStatus",
    "verifyEmailCode",
    "updatePwdResult",
    "deleteResult",
    "OnDmaAuthResult",
    "OnStorefrontInfo",
    "SetUnreadMessageCount",
};

class SDKListenerTest : public test::SdkFixture {
 protected:
  // The base SetUp comes first because it resets the scripted SDK. The listener reports its object
  // name as soon as it is added, and a reset after that point would lose the recorded call.
  void SetUp() override {
    SdkFixture::SetUp();
    Halvorn::XLuaEvent::Clear();
    // This has to be a global. The recording functions look got up by name when they run, so Got
    // can swap in a new table without hooking them again.
    lua.DoString("got = {}");
    // The event name is baked into the source of its own Lua function, because a handler receives
    // just the argument. tostring lets a nil argument be recorded as "nil" where a plain
    // concatenation would raise an error.
    for (const char* name : kLuaEvents)
      Halvorn::XLuaEvent::AddEvent(
          name, lua.DoString(std::string("return function(a) got[#got + 1] = '") + name + "|' .. tostring(a) end")[0]
                    .As<Lua::Function>());
    // The object's name matters: it is the text the first test expects to be passed to
    // setListenerObjectName.
    auto go = Engine::GameObject::Create("SDKListener");
    listener = go->AddComponent<SDKListener>();
  }
  void TearDown() override {
    // The registered handlers are Lua functions of this fixture's state. They are dropped here,
    // while lua still exists, since members are destroyed only after TearDown.
    Halvorn::XLuaEvent::Clear();
    SdkFixture::TearDown();
  }
  // "event|argument" per Lua event raised so far; clears the record.
  std::vector<std::string> Got() {
    std::vector<std::string> out;
    // Returns the old table and leaves an empty one in its place in a single chunk, so no event is
    // read twice.
    auto r = lua.DoString("local t = got; got = {}; return t");
    auto t = r[0].As<Lua::Table>();
    // Lua sequences start at 1, hence the inclusive upper bound.
    for (int i = 1; i <= static_cast<int>(t.Length()); ++i) out.push_back(t.Get<std::string>(i));
    return out;
  }
  // The Lua event names only, with the statusCode when the argument is an object carrying one.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const std::string& g : Got()) {
      // Splits at the first bar. The event names hold none, while the argument may contain bars of
      // its own.
      const size_t bar = g.find('|');
      std::string name = g.substr(0, bar);
      // With exceptions turned off, text that is not JSON gives a discarded value, for which
      // is_object is false. So "SetToken|tok-1" becomes "SetToken", while a Login whose object has
      // statusCode "1" becomes "Login:1".
      auto j = nlohmann::json::parse(g.substr(bar + 1), nullptr, false);
      // The status must be a JSON string: get throws on a number, so a numeric statusCode would
      // fail the test here.
      if (j.is_object() && j.contains("statusCode")) name += ":" + j["statusCode"].get<std::string>();
      out.push_back(name);
    }
    return out;
  }
  // Steps n frames of a thirtieth of a second. Scripted answers are delivered during these steps,
  // so a test sets how long it waits by the number of frames.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) driver.Step(1.0 / 30);
  }

  Lua::State lua;
  Engine::Ref<SDKListener> listener;
};

// Follows start-up frame by frame: the name is reported on creation, requestInit goes out on frame
// 1, its answer has been handled by frame 3, and frames 4 to 6 send no second request.
TEST_F(SDKListenerTest, NamesItselfWhenCreatedAndStartsTheSdkOnItsFirstFrame) {
  EXPECT_EQ(CallsTo("setListenerObjectName"), std::vector<std::string>{"SDKListener"});
  EXPECT_TRUE(CallsTo("requestInit").empty());
  Frames(1);
  EXPECT_EQ(CallsTo("requestInit").size(), 1u);
  // Asking is not enough: the SDK counts as started only once the answer has been handled in a
  // later frame.
  EXPECT_FALSE(InitSdk::IsSDKInited());
  Frames(2);
  EXPECT_TRUE(InitSdk::IsSDKInited());
  Frames(3);
  EXPECT_EQ(CallsTo("requestInit").size(), 1u);
  // Pins the size of the handler table after start-up, so adding or removing an event handler
  // means changing this number as well.
  EXPECT_EQ(listener->functionMapper.size(), 41u);
}

// Compares the full text Lua receives. A failure code usually raises onErrorResult first with the
// untouched answer, then the event's own Lua event; getStorefrontInfoResult is an exception and
// passes on its bare country code even with 40001. A missing code counts as a failure, as the
// loadBindInfo case shows, and the number 20000 is accepted like the text "20000".
TEST_F(SDKListenerTest, AnswersReachTheirLuaEvents) {
  struct Case {
    std::string answer;
    // Key order is part of the expectation. A statusCode that is absent is appended at the end,
    // while one already there is overwritten in place: the SKU case goes in with "9" before data
    // and comes out with "1" in the same spot. The bind, unbind and pay cancels replace the whole
    // answer by a small object, so their data never reaches Lua.
    std::vector<std::string> got;
  } cases[] = {
      {R"({"code":"40001","event_name":"onHalvLoginFailed","message":"no"})",
       {R"(onErrorResult|{"code":"40001","event_name":"onHalvLoginFailed","message":"no"})",
        R"(Login|{"code":"40001","event_name":"onHalvLoginFailed","message":"no","statusCode":"0"})"}},
      {R"({"code":"40001","event_name":"getStorefrontInfoResult","message":"","countryCode":"DE"})",
       {"OnStorefrontInfo|DE"}},
      {R"({"code":"20000","event_name":"onHalvBindCancel","message":"","data":{"x":1}})",
       {R"(Bind|{"statusCode":"-1"})"}},
      {R"({"code":"20000","event_name":"onHalvUnBindCancel","message":""})", {R"(Unbind|{"statusCode":"-1"})"}},
      {R"({"code":"20000","event_name":"onHalvPayCancel","message":"","data":{"x":1}})",
       {R"(GoogleRcharge|{"statusCode":"0"})"}},
      {R"({"code":"20000","event_name":"onHalvSkuSuccess","message":"","statusCode":"9","data":[]})",
       {R"(SkuDetail|{"code":"20000","event_name":"onHalvSkuSuccess","message":"","statusCode":"1","data":[]})"}},
      {R"({"code":"20000","event_name":"onHalvPayFinish","message":"m"})",
       {R"(onCustomEvent|{"code":"20000","event_name":"onHalvPayFinish","message":"m"})"}},
      {R"({"code":"500","event_name":"uploadFileResult","message":"m"})",
       {R"(onErrorResult|{"code":"500","event_name":"uploadFileResult","message":"m"})",
        R"(onCustomEvent|{"code":"500","event_name":"uploadFileResult","message":"m"})"}},
      {R"({"code":20000,"event_name":"onHalvQueryPublishCenterGoodsSuccess","message":""})",
       {R"(PublishCenterSkuDetail|{"code":20000,"event_name":"onHalvQueryPublishCenterGoodsSuccess","message":"","statusCode":"1"})"}},
      {R"({"event_name":"loadBindInfo","message":""})",
       {R"(onErrorResult|{"event_name":"loadBindInfo","message":""})",
        R"(loadBindInfo|{"event_name":"loadBindInfo","message":""})"}},
      {R"({"code":"20000","event_name":"fireBaseToken","message":"","data":"tok-1"})", {"SetToken|tok-1"}},
      {R"({"code":"20000","event_name":"onHalvCancelLogin","message":""})",
       {R"(LoginCancel|{"code":"20000","event_name":"onHalvCancelLogin","message":""})"}},
      {R"({"code":"20000","event_name":"loadQuestionDataForResult","message":""})",
       {R"(QuestionnaireCallback|{"code":"20000","event_name":"loadQuestionDataForResult","message":""})"}},
      {R"({"code":"20000","event_name":"finishExamine","message":""})",
       {R"(QuestionnaireFinish|{"code":"20000","event_name":"finishExamine","message":""})"}},
      {R"({"code":"20000","event_name":"dma_auth_result","message":""})",
       {R"(OnDmaAuthResult|{"code":"20000","event_name":"dma_auth_result","message":""})"}},
      {R"({"code":"20000","event_name":"onHalvCheckstandPayFailed","message":""})",
       {R"(HalvCheckstandPay|{"code":"20000","event_name":"onHalvCheckstandPayFailed","message":"","statusCode":"0"})"}},
      {R"({"code":"20000","event_name":"halvAdNetworkInitResult","message":""})", {}},
      // Not an answer: dropped without a Lua event.
      {R"({"code":"40001","event_name":"onHalvLoginFail)", {}},
      {R"([1,2])", {}},
      {R"({"code":"40001","message":"no name"})", {}},
      {R"({"code":"20000","event_name":"","message":""})", {}},
  };
  // One listener takes the whole table in turn. Got empties the record after every case, so a
  // stray event fails the case that raised it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    listener->HalvNativeBack(c.answer);
    EXPECT_EQ(Got(), c.got);
  }
  // Five cases expect no Lua event but four are dropped: the cut-off text, the array, the missing
  // name and the empty name. halvAdNetworkInitResult is a known event that stays silent, so it
  // must not be logged as dropped.
  EXPECT_EQ(log.Count("SDKListener: answer dropped"), 4);
}

TEST_F(SDKListenerTest, LoginSuccessKeepsTheLoginAndReportsStatusOne) {
  const std::string answer =
      R"({"code":"20000","event_name":"onHalvLoginSuccess","message":"ok","data":{"account_id":"A77","token":"t"}})";
  listener->HalvNativeBack(answer);
  // Builds the expected text by cutting the closing brace off the answer and appending the status
  // with a new brace, which keeps the original key order.
  EXPECT_EQ(Got(), std::vector<std::string>{"Login|" + answer.substr(0, answer.size() - 1) + R"(,"statusCode":"1"})"});
  // What is stored is the answer as it arrived, without the statusCode added for Lua.
  EXPECT_EQ(InitSdk::UserDataCenter().GetExtraParam1(), answer);
  EXPECT_EQ(InitSdk::UserDataCenter().GetAccountId(), "A77");
  // Neither the token nor the answer reaches the log.
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("\"t\""), std::string::npos) << e.message;
}

// The code outranks the event name: with 50000, each of these success events has to report status
// 0 after onErrorResult.
TEST_F(SDKListenerTest, ASuccessEventWithAFailureCodeRunsTheFailurePath) {
  const struct {
    const char* event;
    const char* luaEvent;
  } cases[] = {
      {"onHalvLoginSuccess", "Login:0"},
      {"onHalvBindSuccess", "Bind:0"},
      {"unbindHalvSuccess", "Unbind:0"},
      {"onHalvPaySuccess", "GoogleRcharge:0"},
      {"onHalvCheckstandPaySuccess", "HalvCheckstandPay:0"},
      {"onHalvSkuSuccess", "SkuDetail:0"},
      {"onHalvQueryPublishCenterGoodsSuccess", "PublishCenterSkuDetail:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // The answer carries an account id on purpose. If the success path ran by mistake for the
    // login, it would leave the stored answer behind, which is checked after the loop.
    listener->HalvNativeBack(std::string(R"({"code":"50000","event_name":")") + c.event +
                             R"(","message":"","data":{"account_id":"A9"}})");
    EXPECT_EQ(Names(), (std::vector<std::string>{"onErrorResult", c.luaEvent}));
  }
  EXPECT_FALSE(InitSdk::UserDataCenter().GetExtraParam1().has_value());
  // No frame is stepped in this test, so the listener has not sent its own requestInit and these
  // two answers are the only thing that can change the started flag.
  listener->HalvNativeBack(R"({"code":"50000","event_name":"onInitSuccess","message":""})");
  EXPECT_FALSE(InitSdk::IsSDKInited());
  listener->HalvNativeBack(R"({"code":"20000","event_name":"onInitSuccess","message":""})");
  EXPECT_TRUE(InitSdk::IsSDKInited());
}

// Events without a failure twin whose handler only fits a success: a failure code raises
// "onErrorResult" and nothing else, so a failed chat is not ready and a failed token is not "".
TEST_F(SDKListenerTest, AFailureCodeNeverRunsASuccessPath) {
  const char* events[] = {"halvCustomerSdkInit", "fireBaseToken", "halvUnReadMessage"};
  for (const char* event : events) {
    SCOPED_TRACE(event);
    // The data field is filled so that a token handler running despite the failure code would
    // raise SetToken with "tok-0" and break the expectation.
    listener->HalvNativeBack(std::string(R"({"code":"50001","event_name":")") + event +
                             R"(","message":"down","data":"tok-0"})");
    EXPECT_EQ(Names(), std::vector<std::string>{"onErrorResult"});
  }
  // Both checks look at what a wrongly run chat start would leave behind: the ready flag and a
  // user info call to the Java side.
  EXPECT_FALSE(InitSdk::CustomServiceModule().Initialized());
  EXPECT_TRUE(CallsTo("updateUserInfo").empty());
  // The same events with the success code still work.
  listener->HalvNativeBack(R"({"code":"20000","event_name":"halvCustomerSdkInit","message":""})");
  EXPECT_TRUE(InitSdk::CustomServiceModule().Initialized());
  listener->HalvNativeBack(R"({"code":"20000","event_name":"fireBaseToken","message":"","data":"tok-1"})");
  // The record is read once for both success answers, so this also shows that starting the chat
  // raises no Lua event of its own.
  EXPECT_EQ(Got(), std::vector<std::string>{"SetToken|tok-1"});
}

// The receiver's log line for a failed side effect, and Lua still hears the login.
TEST_F(SDKListenerTest, ALoginReachesLuaWhenItsSideEffectThrows) {
  // The chat is started before the exception is scripted, so the start itself cannot be what
  // throws.
  listener->HalvNativeBack(R"({"code":"20000","event_name":"halvCustomerSdkInit","message":""})");
  sdk->SetThrows("updateUserInfo", "java.lang.IllegalStateException: chat gone");
  const std::string answer =
      R"({"code":"20000","event_name":"onHalvLoginSuccess","message":"","data":{"account_id":"A5"}})";
  listener->HalvNativeBack(answer);
  // The log carries the exception's text, so the one recorded call is the one that threw. The
  // account id and the Lua event have to survive it.
  EXPECT_EQ(CallsTo("updateUserInfo").size(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{"Login:1"});
  EXPECT_EQ(InitSdk::UserDataCenter().GetAccountId(), "A5");
  EXPECT_TRUE(log.Contains("chat gone"));
}

// Replaces a recording handler by one that raises an error. The failing Login leaves no entry, yet
// onErrorResult before it and SkuDetail after it are both recorded, and the error text goes to the
// log.
TEST_F(SDKListenerTest, ALuaErrorDoesNotStopTheNextAnswer) {
  Halvorn::XLuaEvent::AddEvent("Login",
                               lua.DoString("return function(a) error('boom in Login') end")[0].As<Lua::Function>());
  listener->HalvNativeBack(R"({"code":"40001","event_name":"onHalvLoginFailed","message":""})");
  listener->HalvNativeBack(R"({"code":"20000","event_name":"onHalvSkuSuccess","message":""})");
  EXPECT_EQ(Names(), (std::vector<std::string>{"onErrorResult", "SkuDetail:1"}));
  EXPECT_TRUE(log.Contains("boom in Login"));
}

// Covers the filter for repeated payment answers: from the SDK answering twice, from the same text
// delivered again, and from answers without an order id, which must pass.
TEST_F(SDKListenerTest, ARepeatedPaymentAnswerGrantsOnce) {
  // Every requestPay from here on is answered twice, so the two purchases below produce four
  // answers.
  sdk->SetPolicy("requestPay", AnswerPolicy::Duplicate());
  InitSdk::RequestSDKRcharge("R1", "Role", "9", "S1", "gem_1", "order-1", "x", 0);
  InitSdk::RequestSDKRcharge("R1", "Role", "9", "S1", "gem_1", "order-2", "x", 0);
  Frames(4);
  const auto got = Got();
  std::vector<std::string> orders;
  // Start-up runs in the same frames as the payments, so entries of other events are passed over
  // instead of being treated as errors.
  for (const std::string& g : got) {
    if (g.rfind("GoogleRcharge|", 0) != 0) continue;
    // 14 is the length of "GoogleRcharge|": 13 letters and the bar. What follows is the JSON
    // argument.
    auto j = nlohmann::json::parse(g.substr(14));
    EXPECT_EQ(j["statusCode"], "1");
    orders.push_back(j["data"]["cp_order_id"]);
  }
  EXPECT_EQ(orders, (std::vector<std::string>{"order-1", "order-2"}));
  // Four answers came in for two orders: the first for each order was delivered and its repeat
  // dropped.
  EXPECT_EQ(log.Count("repeated payment answer dropped"), 2);
  // The same text again, later: still not a second grant.
  const std::string answer =
      R"({"code":"20000","event_name":"onHalvCheckstandPaySuccess","message":"","data":{"order_id":"G-1"}})";
  listener->HalvNativeBack(answer);
  listener->HalvNativeBack(answer);
  EXPECT_EQ(Names(), std::vector<std::string>{"HalvCheckstandPay:1"});
  // Without an order id two equal answers may be two purchases: both are delivered.
  const std::string plain = R"({"code":"20000","event_name":"onHalvPaySuccess","message":"","data":{"sku":"gem_1"}})";
  listener->HalvNativeBack(plain);
  listener->HalvNativeBack(plain);
  listener->HalvNativeBack(R"({"code":"20000","event_name":"onHalvCheckstandPaySuccess","message":""})");
  listener->HalvNativeBack(R"({"code":"20000","event_name":"onHalvCheckstandPaySuccess","message":""})");
  EXPECT_EQ(Names(), (std::vector<std::string>{"GoogleRcharge:1", "GoogleRcharge:1", "HalvCheckstandPay:1",
                                               "HalvCheckstandPay:1"}));
  // The two drops from the scripted payments plus one for the second "G-1" answer. The four
  // answers without an order id add nothing.
  EXPECT_EQ(log.Count("repeated payment answer dropped"), 3);
}

// Each request family against the scripted SDK: the Java call, then each kind of answer.
TEST_F(SDKListenerTest, RequestFamiliesGetTheirAnswers) {
  struct Family {
    const char* name;
    // Starts the request through the public C++ entry point, so a row covers the argument mapping
    // as well as the answer.
    std::function<void()> request;
    const char* java;
    // The arguments the Java method must receive, joined by a comma and a space. They need not
    // match the C++ call: RequestSDKRcharge takes R, N, 3, S, P, O, E, 1 and passes on "P, O, S,
    // R", GetSkuDetail leaves out its leading 2, and SelectPic turns true into "1".
    const char* args;
    const char* success;  // the Lua event of a success, with its statusCode
    // A failed and a cancelled payment both end in "GoogleRcharge:0"; what tells them apart is the
    // onErrorResult that comes before the failure.
    const char* failure;  // the Lua event after "onErrorResult"; nullptr: none
    const char* cancel;   // the Lua event of a cancel; nullptr: no answer
  } families[] = {
      {"AutoLogin", [] { InitSdk::AutoLogin(); }, "requestLogin", "tourist", "Login:1", "Login:0", "LoginCancel"},
      {"TzSDKLogin", [] { InitSdk::TzSDKLogin("google"); }, "requestLogin", "google", "Login:1", "Login:0",
       "LoginCancel"},
      {"LoginByEmail", [] { InitSdk::LoginByEmail("a@b.c", "pw"); }, "requestEmailLogin", "a@b.c, pw", "Login:1",
       "Login:0", "LoginCancel"},
      {"BindPlatform", [] { InitSdk::BindPlatform("facebook"); }, "requestBind", "facebook", "Bind:1", "Bind:0",
       "Bind:-1"},
      {"UnbindPlatform", [] { InitSdk::UnbindPlatform("vk"); }, "requestUnBind", "vk", "Unbind:1", "Unbind:0",
       "Unbind:-1"},
      {"RequestSDKRcharge", [] { InitSdk::RequestSDKRcharge("R", "N", "3", "S", "P", "O", "E", 1); }, "requestPay",
       "P, O, S, R", "GoogleRcharge:1", "GoogleRcharge:0", "GoogleRcharge:0"},
      {"LaunchHalvPay", [] { InitSdk::LaunchHalvPay(R"({"p":1})"); }, "launchHalvPay", R"({"p":1})",
       "HalvCheckstandPay:1", "HalvCheckstandPay:0", nullptr},
      {"GetSkuDetail", [] { InitSdk::GetSkuDetail(2, "a,b"); }, "requestSkuDetails", "a,b", "SkuDetail:1",
       "SkuDetail:0", nullptr},
      {"LoadAllSkuDetails", [] { InitSdk::LoadAllSkuDetails("c"); }, "requestSkuDetails", "c", "SkuDetail:1",
       "SkuDetail:0", nullptr},
      {"GetEmailCode", [] { InitSdk::GetEmailCode("a@b.c", "en"); }, "getEmailCode", "a@b.c, en", "getEmailCode",
       "getEmailCode", nullptr},
      {"VerifyEmailCode", [] { InitSdk::VerifyEmailCode("a@b.c", "1234"); }, "verifyEmailCode", "a@b.c, 1234",
       "verifyEmailCode", "verifyEmailCode", nullptr},
      {"CheckBindEmailStatus", [] { InitSdk::CheckBindEmailStatus("A1"); }, "checkBindEmailStatus", "A1",
       "checkBindStatus", "checkBindStatus", nullptr},
      {"CheckBindAccountStatus", [] { InitSdk::CheckBindAccountStatus("a@b.c"); }, "checkBindAccountStatus", "a@b.c",
       "onCustomEvent", "onCustomEvent", nullptr},
      {"UpdatePwdbyEmail", [] { InitSdk::UpdatePwdbyEmail("tok", "pw2"); }, "requestUpdatePwd", "tok, pw2",
       "updatePwdResult", "updatePwdResult", nullptr},
      {"deleteAccount", [] { HalvornSDK::getInstance().deleteAccount(); }, "deleteAccount", "", "deleteResult",
       "deleteResult", nullptr},
      {"GetToken", [] { InitSdk::GetToken(); }, "getFireBaseToken", "", "SetToken", nullptr, nullptr},
      {"loadQuestionData", [] { InitSdk::loadQuestionData("{}"); }, "loadQuestionData", "{}", "QuestionnaireCallback",
       "QuestionnaireCallback", nullptr},
      {"openDMA", [] { InitSdk::openDMA("u", "p", true); }, "openMDA", "u, p, true", "OnDmaAuthResult",
       "OnDmaAuthResult", nullptr},
      {"SelectPic", [] { InitSdk::SelectPic(true); }, "selectImage", "1", "customHead", "customHead", nullptr},
  };
  Frames(3);  // start-up answered
  // Throws away whatever start-up raised, so that the first row starts from an empty record.
  Got();
  for (const auto& f : families) {
    SCOPED_TRACE(f.name);
    const struct {
      const char* outcome;
      AnswerPolicy policy;
      // Frames to step before the record is read: one for a plain answer, two so that a
      // duplicate's second answer can arrive, three to show that a missing answer stays missing,
      // and two to stop just short of the delayed one.
      int frames;
      // A duplicate raises the success event twice, except for the two payment methods, where the
      // second answer is dropped as a repeat.
      std::vector<std::string> expected;
    } outcomes[] = {
        {"success", AnswerPolicy::Success(), 1, {f.success}},
        {"failure", AnswerPolicy::Failure("40005"), 1,
         f.failure ? std::vector<std::string>{"onErrorResult", f.failure} : std::vector<std::string>{"onErrorResult"}},
        {"cancel", AnswerPolicy::Cancel(), 1,
         f.cancel ? std::vector<std::string>{f.cancel} : std::vector<std::string>{}},
        {"none", AnswerPolicy::NoAnswer(), 3, {}},
        {"late, not yet", AnswerPolicy::After(3), 2, {}},
        {"malformed", AnswerPolicy::Malformed(), 1, {}},
        {"duplicate", AnswerPolicy::Duplicate(), 2,
         std::string(f.java) == "requestPay" || std::string(f.java) == "launchHalvPay"
             ? std::vector<std::string>{f.success}
             : std::vector<std::string>{f.success, f.success}},
    };
    for (const auto& o : outcomes) {
      SCOPED_TRACE(o.outcome);
      // Some rows share a Java method, such as requestLogin, and each row sends its request seven
      // times. Clearing the calls here lets the check below demand exactly one.
      sdk->ClearCalls();
      sdk->SetPolicy(f.java, o.policy);
      // The arguments are the same in every outcome, and later successes are still delivered. The
      // payment filter must therefore not mistake a new purchase with equal arguments for a
      // repeated answer.
      f.request();
      // Checked before any frame is stepped: the Java call is made inside the request, and just
      // the answer is delayed.
      EXPECT_EQ(CallsTo(f.java), std::vector<std::string>{f.args});
      Frames(o.frames);
      EXPECT_EQ(Names(), o.expected);
      if (std::string(o.outcome) == "late, not yet") {
        // The third frame delivers the delayed answer. It also uses it up, so it cannot leak into
        // the next outcome.
        Frames(1);
        EXPECT_EQ(Names(), std::vector<std::string>{f.success});
      }
    }
  }
}

}  // namespace
}  // namespace halvornsdk
