#pragma once
// The receiver of every native SDK answer: one JSON text per answer, with "code", "event_name"
// and "message". The answer's code is checked (a failure raises the Lua event "onErrorResult"),
// then the event name picks a handler from a fixed table; a handler passes the answer to Lua as
// a named event, usually with a "statusCode" added, or to the framework service that owns it.
// Events without a handler reach Lua as "onCustomEvent".
//
// Beyond the plain table: an answer that is not a JSON object, or has no event name, is logged
// and dropped; a success event that carries a failure code runs its failure twin's handler (a
// failed login never stores the login or reports statusCode "1"), and one whose handler only fits
// a success (chat ready, push token, unread count) raises "onErrorResult" alone; a payment success
// already delivered for the same order id is dropped, so a repeated answer grants nothing twice
// (without an order id every answer is delivered); a side effect that fails is logged and the
// Lua event is raised all the same; an error raised by a Lua handler is logged and the next
// answer is delivered as usual. Log lines carry the event, code and message only, never the
// answer (it holds tokens and payment data).
//
// Lives on the first scene for the app's life. Created: names itself to the native SDK as the
// listener. First frame: sends the SDK start-up request. Main thread only.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "sdk/HalvornSDKListener.h"

namespace halvornsdk {

class SDKListener : public HalvornSDKListener {
 public:
  static constexpr const char* CODE_VALID = "20000";
  // How many delivered payment successes are remembered against repeats.
  static constexpr size_t kRememberedPayments = 256;

  SDKListener();

  void HalvNativeBack(const std::string& result) override;

  void onErrorResult(const std::string& eventName, const std::string& code, const std::string& message,
                     const std::string& result);
  void onCustomEvent(const std::string& eventName, const std::string& result);

  void CS_onInitSuccess(const std::string& result);
  void CS_onInitFailed(const std::string& result);
  void CS_onHalvLoginSuccess(const std::string& result);
  void CS_onHalvLoginFailed(const std::string& result);
  void CS_onHalvCancelLogin(const std::string& result);
  void CS_onHalvBindSuccess(const std::string& result);
  void CS_onHalvBindFailed(const std::string& result);
  void CS_onHalvBindCancel(const std::string& result);
  void CS_unbindHalvSuccess(const std::string& result);
  void CS_unbindHalvFailed(const std::string& result);
  void CS_onHalvUnBindCancel(const std::string& result);
  void CS_onHalvPaySuccess(const std::string& result);
  void CS_onHalvPayFailed(const std::string& result);
  void CS_onHalvPayCancel(const std::string& result);
  void CS_onHalvCheckstandPaySuccess(const std::string& result);
  void CS_onHalvCheckstandPayFailed(const std::string& result);
  void CS_onHalvSkuSuccess(const std::string& result);
  void CS_onHalvSkuFailed(const std::string& result);
  void CS_onHalvQueryPublishCenterGoodsSuccess(const std::string& result);
  void CS_onHalvQueryPublishCenterGoodsFailed(const std::string& result);
  void CS_fireBaseToken(const std::string& result);
  void CS_onRewardLoadStateChanged(const std::string& result);
  void CS_onRewardPlayStateChanged(const std::string& result);
  void CS_verifyResult(const std::string& result);
  void CS_customHead(const std::string& result);
  void CS_loadBindInfo(const std::string& result);
  void CS_loadQuestionDataForResult(const std::string& result);
  void CS_finishExamine(const std::string& result);
  void CS_getEmailCode(const std::string& result);
  void CS_checkBindStatus(const std::string& result);
  void CS_verifyEmailCode(const std::string& result);
  void CS_updatePwdResult(const std::string& result);
  void CS_deleteResult(const std::string& result);
  void CS_onNetDiagnoFinished(const std::string& result);
  void CS_onHalvReceiveIDFA(const std::string& result);
  void CS_onDmaAuthResult(const std::string& result);
  void CS_onStorefrontInfo(const std::string& result);
  void CS_RemoteNotification(const std::string& result);
  void CS_SetUnreadMessageCount(const std::string& result);
  void CS_HalvCustomerSdkInit(const std::string& result);
  void CS_HalvAdNetworkInitResult(const std::string& result);

  // Event name -> handler; filled once, in the constructor.
  std::map<std::string, std::function<void(const std::string&)>> functionMapper;
  // Events whose answers skip the success-code test.
  std::set<std::string> eventWhiteList;

 protected:
  void Awake() override;
  void Start() override;

 private:
  // A payment success not seen before; remembers it.
  bool FirstDelivery(const std::string& result);
  // Runs one step of an answer (a handler, a side effect); an error is logged and the caller goes on.
  static void SideEffect(const std::string& what, const std::function<void()>& run);
  // Raises a Lua event with one text; a Lua error is logged, not thrown.
  void Raise(const std::string& luaEvent, const std::string& text);

  std::deque<std::string> deliveredPayments_;
};

}  // namespace halvornsdk
