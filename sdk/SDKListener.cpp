#include "sdk/SDKListener.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "luaenv/XLuaEvent.h"
#include "platform/engine/BoundedJson.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/HalvEvent.h"
#include "sdk/HalvSDKEvent.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

namespace {

using Json = nlohmann::ordered_json;

// A member as text: texts as they are, numbers in decimal, anything else (or absent) as "".
std::string Text(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The answer with "statusCode" set to `code`.
std::string WithStatus(const std::string& result, const char* code) {
  Json j = Engine::BoundedJson::Parse<Json>(result);
  if (j.is_discarded() || !j.is_object()) j = Json::object();
  j["statusCode"] = code;
  return Dump(j);
}

// A fresh object whose only member is "statusCode".
std::string OnlyStatus(const char* code) {
  Json j = Json::object();
  j["statusCode"] = code;
  return Dump(j);
}

// Success events whose failure has an event of its own: a failure code sent with the success
// event is handled as that failure.
const std::map<std::string, std::string>& FailureTwins() {
  static const std::map<std::string, std::string> twins = {
      {HalvEvent::INITSUCCESS, HalvEvent::INITFAILED},
      {HalvEvent::LOGINSUCCESS, HalvEvent::LOGINFAILED},
      {HalvEvent::BINDSUCCESS, HalvEvent::BINDFAILED},
      {HalvEvent::UNBINDSUCCESS, HalvEvent::UNBINDFAILED},
      {HalvEvent::PAYSUCCESS, HalvEvent::PAYFAILED},
      {HalvSDKEvent::CHECKSTAND_PAY_SUCCESS, HalvSDKEvent::CHECKSTAND_PAY_FAILED},
      {HalvEvent::SKUSUCCESS, HalvEvent::SKUFAILED},
      {HalvSDKEvent::QUERY_PUBLISHCENTER_GOODS_SUCCESS, HalvSDKEvent::QUERY_PUBLISHCENTER_GOODS_FAILED},
  };
  return twins;
}

// Events with no failure twin whose handler only makes sense for a success (the chat is ready,
// a token or count arrived): with a failure code only "onErrorResult" is raised.
const std::set<std::string>& SuccessOnly() {
  static const std::set<std::string> events = {
      HalvSDKEvent::HALV_CUSTOMER_SDK_INIT,
      HalvEvent::FIREBASETOKEN,
      HalvSDKEvent::HALV_UNREAD_MESSAGE,
  };
  return events;
}

}  // namespace

SDKListener::SDKListener() {
  auto add = [this](const std::string& event, void (SDKListener::*handler)(const std::string&)) {
    functionMapper[event] = [this, handler](const std::string& result) { (this->*handler)(result); };
  };
  add(HalvEvent::INITSUCCESS, &SDKListener::CS_onInitSuccess);
  add(HalvEvent::INITFAILED, &SDKListener::CS_onInitFailed);
  add(HalvEvent::LOGINSUCCESS, &SDKListener::CS_onHalvLoginSuccess);
  add(HalvEvent::LOGINFAILED, &SDKListener::CS_onHalvLoginFailed);
  add(HalvEvent::CANCELLOGIN, &SDKListener::CS_onHalvCancelLogin);
  add(HalvEvent::BINDSUCCESS, &SDKListener::CS_onHalvBindSuccess);
  add(HalvEvent::BINDFAILED, &SDKListener::CS_onHalvBindFailed);
  add(HalvEvent::BINDCANCEL, &SDKListener::CS_onHalvBindCancel);
  add(HalvEvent::UNBINDSUCCESS, &SDKListener::CS_unbindHalvSuccess);
  add(HalvEvent::UNBINDFAILED, &SDKListener::CS_unbindHalvFailed);
  add(HalvEvent::UNBINDCANCEL, &SDKListener::CS_onHalvUnBindCancel);
  add(HalvEvent::PAYSUCCESS, &SDKListener::CS_onHalvPaySuccess);
  add(HalvEvent::PAYFAILED, &SDKListener::CS_onHalvPayFailed);
  add(HalvEvent::PAYCANCEL, &SDKListener::CS_onHalvPayCancel);
  add(HalvSDKEvent::CHECKSTAND_PAY_SUCCESS, &SDKListener::CS_onHalvCheckstandPaySuccess);
  add(HalvSDKEvent::CHECKSTAND_PAY_FAILED, &SDKListener::CS_onHalvCheckstandPayFailed);
  add(HalvEvent::SKUSUCCESS, &SDKListener::CS_onHalvSkuSuccess);
  add(HalvEvent::SKUFAILED, &SDKListener::CS_onHalvSkuFailed);
  add(HalvSDKEvent::QUERY_PUBLISHCENTER_GOODS_SUCCESS, &SDKListener::CS_onHalvQueryPublishCenterGoodsSuccess);
  add(HalvSDKEvent::QUERY_PUBLISHCENTER_GOODS_FAILED, &SDKListener::CS_onHalvQueryPublishCenterGoodsFailed);
  add(HalvEvent::FIREBASETOKEN, &SDKListener::CS_fireBaseToken);
  add(HalvEvent::REWARDADLOADSTATECHANGED, &SDKListener::CS_onRewardLoadStateChanged);
  add(HalvEvent::REWARDADPLAYSTATECHANGED, &SDKListener::CS_onRewardPlayStateChanged);
  add(HalvEvent::VERIFYRESULT, &SDKListener::CS_verifyResult);
  add(HalvEvent::SIMPEHEAD, &SDKListener::CS_customHead);
  add(HalvEvent::BINDINFO, &SDKListener::CS_loadBindInfo);
  add(HalvEvent::QUESTIONINFO, &SDKListener::CS_loadQuestionDataForResult);
  add(HalvEvent::FINISHQUESTION, &SDKListener::CS_finishExamine);
  add(HalvEvent::GET_EMAIL_CODE, &SDKListener::CS_getEmailCode);
  add(HalvEvent::CHECK_BIND_STATUS, &SDKListener::CS_checkBindStatus);
  add(HalvEvent::VERIFY_EMAIL_CODE, &SDKListener::CS_verifyEmailCode);
  add(HalvEvent::UPDATE_PWD_RESULT, &SDKListener::CS_updatePwdResult);
  add(HalvEvent::DELETE_ACCOUNT_RESULT, &SDKListener::CS_deleteResult);
  add("OnNetDiagnoFinished", &SDKListener::CS_onNetDiagnoFinished);
  add(HalvSDKEvent::ON_HALV_RECEIVE_IDFA, &SDKListener::CS_onHalvReceiveIDFA);
  add(HalvEvent::DMA_AUTH_RESULT, &SDKListener::CS_onDmaAuthResult);
  add(HalvSDKEvent::GET_STORE_FRONT_INFO_RESULT, &SDKListener::CS_onStorefrontInfo);
  add(HalvSDKEvent::HALV_REMOTE_NOTIFICATION, &SDKListener::CS_RemoteNotification);
  add(HalvSDKEvent::HALV_UNREAD_MESSAGE, &SDKListener::CS_SetUnreadMessageCount);
  add(HalvSDKEvent::HALV_CUSTOMER_SDK_INIT, &SDKListener::CS_HalvCustomerSdkInit);
  add(HalvSDKEvent::HALV_AD_NETWORK_INIT_RESULT, &SDKListener::CS_HalvAdNetworkInitResult);
  eventWhiteList = {HalvSDKEvent::ON_HALV_RECEIVE_IDFA, HalvSDKEvent::GET_STORE_FRONT_INFO_RESULT};
}

void SDKListener::Awake() { HalvornSDK::getInstance().setListener(this); }

void SDKListener::Start() { InitSdk::InitHalvornSDK(); }

void SDKListener::HalvNativeBack(const std::string& result) {
  InitSdk::DebugLog("SDKListener: answer received");
  const Json j = Engine::BoundedJson::Parse<Json>(result);
  if (j.is_discarded() || !j.is_object()) {
    Halvorn::Log::Warning("SDKListener: answer dropped, not a JSON object");
    return;
  }
  const std::string code = Text(j, "code");
  std::string eventName = Text(j, "event_name");
  InitSdk::DebugLog("SDKListener: event " + eventName + " code " + code);
  if (eventName.empty()) {
    Halvorn::Log::Warning("SDKListener: answer dropped, no event name (code {0})", code);
    return;
  }
  const bool failed = code != CODE_VALID && !eventWhiteList.count(eventName);
  // Each step runs on its own: an error in one Lua handler does not stop the next step or answer.
  auto guarded = [&](const char* step, const std::function<void()>& f) {
    SideEffect(std::string(step) + " of " + eventName, f);
  };
  if (failed) guarded("onErrorResult", [&] { onErrorResult(eventName, code, Text(j, "message"), result); });
  if (failed) {
    if (auto twin = FailureTwins().find(eventName); twin != FailureTwins().end()) eventName = twin->second;
    if (SuccessOnly().count(eventName)) return;
  }
  auto handler = functionMapper.find(eventName);
  if (handler == functionMapper.end()) {
    guarded("onCustomEvent", [&] { onCustomEvent(eventName, result); });
    return;
  }
  InitSdk::DebugLog("SDKListener: handling " + eventName);
  guarded("handler", [&] { handler->second(result); });
}

void SDKListener::onErrorResult(const std::string& eventName, const std::string& code, const std::string& message,
                                const std::string& result) {
  // The answer itself stays out of the log.
  Halvorn::Log::Warning("SDKListener: {0} failed, code {1}: {2}", eventName, code, message);
  Raise("onErrorResult", result);
}

void SDKListener::onCustomEvent(const std::string& eventName, const std::string& result) {
  InitSdk::DebugLog("SDKListener: custom event " + eventName);
  Raise("onCustomEvent", result);
}

void SDKListener::Raise(const std::string& luaEvent, const std::string& text) {
  Halvorn::XLuaEvent::CallEvent(luaEvent, text);
}

void SDKListener::SideEffect(const std::string& what, const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    Halvorn::Log::Error("SDKListener: {0} failed: {1}", what, e.what());
  }
}

bool SDKListener::FirstDelivery(const std::string& result) {
  const Json j = Engine::BoundedJson::Parse<Json>(result);
  std::string key;
  if (j.is_object()) {
    if (auto data = j.find("data"); data != j.end() && data->is_object()) {
      key = Text(*data, "order_id");
      if (key.empty()) key = Text(*data, "cp_order_id");
    }
  }
  // Without an order id two answers cannot be told apart from two purchases: both are delivered.
  if (key.empty()) return true;
  if (std::find(deliveredPayments_.begin(), deliveredPayments_.end(), key) != deliveredPayments_.end()) {
    Halvorn::Log::Warning("SDKListener: repeated payment answer dropped");
    return false;
  }
  deliveredPayments_.push_back(key);
  if (deliveredPayments_.size() > kRememberedPayments) deliveredPayments_.pop_front();
  return true;
}

void SDKListener::CS_onInitSuccess(const std::string&) { InitSdk::OnGameSDKInited(true); }
void SDKListener::CS_onInitFailed(const std::string&) { InitSdk::OnGameSDKInited(false); }

void SDKListener::CS_onHalvLoginSuccess(const std::string& result) {
  // Lua hears the login whatever a side effect does.
  SideEffect("keeping the login", [&] { InitSdk::UserDataCenter().SetExtraParam1(result); });
  SideEffect("syncing the role", [] { InitSdk::CustomServiceModule().SyncRoleInfo(); });
  Raise("Login", WithStatus(result, "1"));
}
void SDKListener::CS_onHalvLoginFailed(const std::string& result) { Raise("Login", WithStatus(result, "0")); }
void SDKListener::CS_onHalvCancelLogin(const std::string& result) { Raise("LoginCancel", result); }

void SDKListener::CS_onHalvBindSuccess(const std::string& result) { Raise("Bind", WithStatus(result, "1")); }
void SDKListener::CS_onHalvBindFailed(const std::string& result) { Raise("Bind", WithStatus(result, "0")); }
void SDKListener::CS_onHalvBindCancel(const std::string&) { Raise("Bind", OnlyStatus("-1")); }
void SDKListener::CS_unbindHalvSuccess(const std::string& result) { Raise("Unbind", WithStatus(result, "1")); }
void SDKListener::CS_unbindHalvFailed(const std::string& result) { Raise("Unbind", WithStatus(result, "0")); }
void SDKListener::CS_onHalvUnBindCancel(const std::string&) { Raise("Unbind", OnlyStatus("-1")); }

void SDKListener::CS_onHalvPaySuccess(const std::string& result) {
  if (FirstDelivery(result)) Raise("GoogleRcharge", WithStatus(result, "1"));
}
void SDKListener::CS_onHalvPayFailed(const std::string& result) { Raise("GoogleRcharge", WithStatus(result, "0")); }
// A cancelled payment reads like a failed one.
void SDKListener::CS_onHalvPayCancel(const std::string&) { Raise("GoogleRcharge", OnlyStatus("0")); }
void SDKListener::CS_onHalvCheckstandPaySuccess(const std::string& result) {
  if (FirstDelivery(result)) Raise("HalvCheckstandPay", WithStatus(result, "1"));
}
void SDKListener::CS_onHalvCheckstandPayFailed(const std::string& result) {
  Raise("HalvCheckstandPay", WithStatus(result, "0"));
}

void SDKListener::CS_onHalvSkuSuccess(const std::string& result) { Raise("SkuDetail", WithStatus(result, "1")); }
void SDKListener::CS_onHalvSkuFailed(const std::string& result) { Raise("SkuDetail", WithStatus(result, "0")); }
void SDKListener::CS_onHalvQueryPublishCenterGoodsSuccess(const std::string& result) {
  Raise("PublishCenterSkuDetail", WithStatus(result, "1"));
}
void SDKListener::CS_onHalvQueryPublishCenterGoodsFailed(const std::string& result) {
  Raise("PublishCenterSkuDetail", WithStatus(result, "0"));
}

void SDKListener::CS_fireBaseToken(const std::string& result) {
  InitSdk::OnFirebaseToken(Text(Engine::BoundedJson::Parse<Json>(result), "data"));
}

void SDKListener::CS_onRewardLoadStateChanged(const std::string& result) { Raise("onRewardLoadStateChanged", result); }
void SDKListener::CS_onRewardPlayStateChanged(const std::string& result) { Raise("onRewardPlayStateChanged", result); }
void SDKListener::CS_verifyResult(const std::string& result) { Raise("verifyResult", result); }
void SDKListener::CS_customHead(const std::string& result) { Raise("customHead", result); }
void SDKListener::CS_loadBindInfo(const std::string& result) { Raise("loadBindInfo", result); }
void SDKListener::CS_loadQuestionDataForResult(const std::string& result) { Raise("QuestionnaireCallback", result); }
void SDKListener::CS_finishExamine(const std::string& result) { Raise("QuestionnaireFinish", result); }
void SDKListener::CS_getEmailCode(const std::string& result) { Raise("getEmailCode", result); }
void SDKListener::CS_checkBindStatus(const std::string& result) { Raise("checkBindStatus", result); }
void SDKListener::CS_verifyEmailCode(const std::string& result) { Raise("verifyEmailCode", result); }
void SDKListener::CS_updatePwdResult(const std::string& result) { Raise("updatePwdResult", result); }
void SDKListener::CS_deleteResult(const std::string& result) { Raise("deleteResult", result); }

void SDKListener::CS_onNetDiagnoFinished(const std::string& result) { InitSdk::OnNetDiagnoFinished(result); }

void SDKListener::CS_onHalvReceiveIDFA(const std::string& result) {
  InitSdk::_iOSIDFA = Text(Engine::BoundedJson::Parse<Json>(result), "idfa");
}

void SDKListener::CS_onDmaAuthResult(const std::string& result) { Raise("OnDmaAuthResult", result); }

void SDKListener::CS_onStorefrontInfo(const std::string& result) {
  InitSdk::OnStorefrontInfo(Text(Engine::BoundedJson::Parse<Json>(result), "countryCode"));
}

void SDKListener::CS_RemoteNotification(const std::string& result) {
  InitSdk::CustomServiceModule().OnRemoteNotification(result);
}
void SDKListener::CS_SetUnreadMessageCount(const std::string& result) {
  InitSdk::CustomServiceModule().OnSetUnreadMessageCount(result);
}
void SDKListener::CS_HalvCustomerSdkInit(const std::string&) { InitSdk::CustomServiceModule().OnInitSuccess(); }
void SDKListener::CS_HalvAdNetworkInitResult(const std::string&) {}

}  // namespace halvornsdk
