/*
 * Holds the text that identifies answers from the native side, so that handlers compare against
 * one shared spelling. There is no logic here: a received name is matched by its characters, and
 * the C++ member name plays no part at run time. HalvSDKEvent carries many of the same strings as
 * constexpr pointers, so a change to a shared one has to be made in both places.
 */
#pragma once
// The names of the answer events the native SDK sends.
#include <string>

namespace halvornsdk {

// The members are inline std::string objects, one instance of each across the program. They are
// not const, so an assignment anywhere changes the name for later comparisons.
struct HalvEvent {
  static inline std::string INITSUCCESS = "onInitSuccess";
  static inline std::string INITFAILED = "onInitFailed";
  static inline std::string LOGINSUCCESS = "onHalvLoginSuccess";
  static inline std::string LOGINFAILED = "onHalvLoginFailed";
  static inline std::string CANCELLOGIN = "onHalvCancelLogin";
  static inline std::string BINDSUCCESS = "onHalvBindSuccess";
  static inline std::string BINDFAILED = "onHalvBindFailed";
  static inline std::string BINDCANCEL = "onHalvBindCancel";
  // The unbind strings follow no single pattern: failure and success start with unbindHalv, but
  // cancel is onHalvUnBindCancel. Copy them exactly and don't build them from a prefix, as
  // comparison is case sensitive.
  static inline std::string UNBINDFAILED = "unbindHalvFailed";
  static inline std::string UNBINDSUCCESS = "unbindHalvSuccess";
  static inline std::string UNBINDCANCEL = "onHalvUnBindCancel";
  static inline std::string PAYSUCCESS = "onHalvPaySuccess";
  static inline std::string PAYFAILED = "onHalvPayFailed";
  static inline std::string PAYFINISH = "onHalvPayFinish";
  static inline std::string PAYCANCEL = "onHalvPayCancel";
  static inline std::string SKUSUCCESS = "onHalvSkuSuccess";
  static inline std::string SKUFAILED = "onHalvSkuFailed";
  static inline std::string FIREBASETOKEN = "fireBaseToken";
  static inline std::string REWARDADLOADSTATECHANGED = "onRewardLoadStateChanged";
  static inline std::string REWARDADPLAYSTATECHANGED = "onRewardPlayStateChanged";
  static inline std::string VERIFYRESULT = "verifyResult";
  static inline std::string SIMPEHEAD = "customHead";
  static inline std::string BINDINFO = "loadBindInfo";
  static inline std::string QUESTIONINFO = "loadQuestionDataForResult";
  static inline std::string FINISHQUESTION = "finishExamine";
  static inline std::string DIAGNOSISNETWORKEND = "OnNetDiagnoFinished";
  static inline std::string GET_EMAIL_CODE = "getEmailCode";
  static inline std::string CHECK_BIND_STATUS = "checkBindStatus";
  static inline std::string VERIFY_EMAIL_CODE = "verifyEmailCode";
  static inline std::string UPDATE_PWD_RESULT = "updatePwdResult";
  static inline std::string DELETE_ACCOUNT_RESULT = "deleteResult";
  static inline std::string CHECK_BIND_ACCOUNT_STATUS = "checkBindAccountStatus";
  static inline std::string UNREAD_MESSGE_NUM = "halvUnReadMessage";
  static inline std::string DMA_AUTH_RESULT = "dma_auth_result";
  static inline std::string INIT_CHATSDK_RESULT = "halvCustomerSdkInit";
  static inline std::string INIT_AD_NETWORK_RESULT = "halvAdNetworkInitResult";
};

}  // namespace halvornsdk
