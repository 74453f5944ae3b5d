// InitSdk's requests to the native SDK and its game-centre members. Each request forwards to one
// facade operation and returns at once; the answer reaches Lua through SDKListener.
#include "core/Log.h"
#include "core/Redaction.h"
#include "luaenv/XLuaEvent.h"
#include "sdk/GameCenterManager.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkConfig.h"

namespace halvornsdk {

namespace {
// Fetches the facade anew for each request, so no pointer to it is kept in this code.
HalvornSDK& Sdk() { return HalvornSDK::getInstance(); }
// Stands in for private values in log lines; the facade still receives the real ones.
constexpr const char* kMask = Halvorn::Redaction::kMask;
}  // namespace

// Takes the same facade path as TzSDKLogin, with the login type fixed to TOURIST.
void InitSdk::AutoLogin() {
  DebugLog("AutoLogin");
  Sdk().login(HalvornSDK::TOURIST);
}

void InitSdk::TzSDKLogin(const std::string& type) {
  DebugLog("TzSDKLogin type: " + type);
  Sdk().login(type);
}

// Writes no log line, unlike TzSDKLogin, so neither the address nor the password enters the log
// here. BindEmail, VerifyEmailCode and UpdatePwdbyEmail keep to the same rule.
void InitSdk::LoginByEmail(const std::string& email, const std::string& password) {
  Sdk().loginByEmail(email, password);
}

void InitSdk::BindPlatform(const std::string& type) {
  Sdk().bind(type);
  DebugLog("BindPlatform type: " + type);
}

void InitSdk::UnbindPlatform(const std::string& type) {
  DebugLog("UnbindPlatform type: " + type);
  Sdk().unbind(type);
}

void InitSdk::BindEmail(const std::string& account, const std::string& email, const std::string& password,
                        const std::string& code) {
  Sdk().BindEmail(account, email, password, code);
}

void InitSdk::UnBindEmail(const std::string& auth_token) { Sdk().unBindEmail(auth_token); }

void InitSdk::GetEmailCode(const std::string& email, const std::string& language) {
  // An empty address is logged as empty and a given one as the mask, so the log shows whether
  // there was one without showing it. The leading std::string is needed because two char pointers
  // cannot be joined with +.
  DebugLog(std::string("GetEmailCode email: ") + (email.empty() ? "" : kMask) + " language: " + language);
  Sdk().getEmailCode(email, language);
}

void InitSdk::VerifyEmailCode(const std::string& email, const std::string& code) { Sdk().verifyEmailCode(email, code); }
void InitSdk::CheckBindEmailStatus(const std::string& account_id) { Sdk().checkBindEmailStatus(account_id); }
void InitSdk::CheckBindAccountStatus(const std::string& email) { Sdk().checkBindAccountStatus(email); }
void InitSdk::UpdatePwdbyEmail(const std::string& auth_token, const std::string& password) {
  Sdk().updatePwdbyEmail(auth_token, password);
}

void InitSdk::RequestSDKRcharge(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                const std::string& serverId, const std::string& productId, const std::string& orderId,
                                const std::string& /*expand*/, int32_t) {
  // The facade takes product, order, server and role, an order different from this method's own.
  // All four are strings, so a swapped pair would still compile.
  Sdk().pay(productId, orderId, serverId, roleId);
  // The order id and the game's extra payload are payment data: masked.
  DebugLog("RequestSDKRcharge roleId: " + roleId + " roleName: " + roleName + " roleLevel: " + roleLevel +
           " serverId: " + serverId + " productId: " + productId + " orderId: " + kMask + " expand: " + kMask);
}

void InitSdk::LaunchHalvPay(const std::string& payParams) {
  DebugLog(std::string("LaunchHalvPay params: ") + kMask);
  Sdk().LaunchHalvPay(payParams);
}

// Ends in the same facade operation as LoadAllSkuDetails; the integer has no effect on the
// request.
void InitSdk::GetSkuDetail(int32_t, const std::string& productIdList) {
  DebugLog("GetSkuDetail");
  Sdk().loadAllSkuDetails(productIdList);
}

void InitSdk::LoadAllSkuDetails(const std::string& ids) {
  DebugLog("LoadAllSkuDetails ids: " + ids);
  Sdk().loadAllSkuDetails(ids);
}

void InitSdk::JumpStore(const std::string& packageName) {
  Halvorn::Log::Info("JumpStore {0}", packageName);
  Sdk().JumpStore(packageName);
}

void InitSdk::GetToken() {
  DebugLog("GetToken");
  Sdk().getFireBaseToken();
}

// Raises the same Lua event as NotifyMgr::SetToken, so one script handler receives the token from
// either route.
void InitSdk::OnFirebaseToken(const std::string& token) { Halvorn::XLuaEvent::CallEvent("SetToken", token); }

void InitSdk::firebaseEvent(const std::string& eventName, const std::string& key, const std::string& value) {
  Sdk().firebaseEvent(eventName, key, value);
}

void InitSdk::loadQuestionData(const std::string& queJson) { Sdk().loadQuestionData(queJson); }
void InitSdk::openQuesitonWeb() { Sdk().openQuesitonWeb(); }

void InitSdk::openDMA(const std::string& userProtocol, const std::string& privateProtocol, bool needSecondaryPopup) {
  DebugLog("openDMA " + userProtocol + " " + privateProtocol + (needSecondaryPopup ? " true" : " false"));
  Sdk().openDMA(userProtocol, privateProtocol, needSecondaryPopup);
}

void InitSdk::StartAuthRealName(const std::string& url) {
  // The log gets the redacted form of the address, while the facade call below gets it in full.
  DebugLog("StartAuthRealName " + Halvorn::Redaction::Url(url));
  Sdk().StartAuthRealName(url);
}

void InitSdk::QRCodeScan(const std::string& role_id, const std::string& role_name) {
  // The app id comes from the static field, not from the caller, so it must be set before a scan
  // is started.
  DebugLog("QRCodeScan appId: " + std::to_string(_webAppId) + " roleId: " + role_id + " roleName: " + role_name);
  Sdk().QRCodeScan(_webAppId, role_id, role_name);
}

void InitSdk::SocialShare(const std::string& shareChannels, int32_t shareType, const std::string& sharePath,
                          const std::string& shareText) {
  DebugLog("SocialShare " + shareChannels + " " + std::to_string(shareType) + " " + sharePath + " " + shareText);
  Sdk().Share(shareChannels, shareType, sharePath, shareText);
}

void InitSdk::SelectPic(bool isCamera) { Sdk().selectPic(isCamera); }
void InitSdk::requestIDFA() { Sdk().requestIDFA(); }

void InitSdk::OnStorefrontInfo(const std::string& info) {
  // Stored before the event is raised, so a handler that reads the field finds the new value.
  _iOSStorefrontInfo = info;
  Halvorn::XLuaEvent::CallEvent("OnStorefrontInfo", info);
}

void InitSdk::InitAdNetworkSDK(bool userConsent, bool testMode) {
  // A missing id and an empty one become the same case, and either ends the method with no log
  // line and no initialisation.
  const std::string gameId = SdkConfig::AdNetworkGameId().value_or("");
  if (gameId.empty()) return;
  DebugLog("InitAdNetworkSDK " + gameId);
  Sdk().InitAdNetwork(gameId, userConsent, testMode);
}

void InitSdk::HalvAdNetworkInitResult() { DebugLog("HalvAdNetworkInitResult"); }

void InitSdk::OnNetDiagnoFinished(const std::string&) {
  // The state is emptied before the callback runs, so each stored callback runs at most once and
  // may start another diagnosis: clearing afterwards would wipe the callback and url of the new
  // run. The explicit nullptr is needed because a moved-from std::function is left in an
  // unspecified state.
  auto callback = std::move(_onNetDiagnoFinished);
  _onNetDiagnoFinished = nullptr;
  _testUrl.clear();
  if (callback) callback();
}

// The manager is built on first use and shared by all later calls; C++ makes that first
// construction thread-safe.
GameCenterManager& InitSdk::_gameCenterManager() {
  static GameCenterManager manager;
  return manager;
}

// Reads the flag the manager holds at this moment and starts no sign-in.
bool InitSdk::IsGameCenterAuthenticated() { return _gameCenterManager().GameCenterState; }

// Passes the result on to Lua and leaves GameCenterState as it is.
void InitSdk::OnHandleAuthenticated(bool success) { Halvorn::XLuaEvent::CallEvent("OnHandleAuthenticated", success); }

}  // namespace halvornsdk
