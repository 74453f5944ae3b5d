/*
 * Gives the SDK layer one spelling for its event names and one set of result codes, as
 * compile-time constants. Code that receives an event can compare its name with these strings, and
 * a permission answer with the integer codes. Nothing needs building at start-up, unlike the
 * std::string members of HalvEvent, so the values can be used from another static initialiser.
 */
#pragma once
// The event names, Lua event names and result codes that the SDK layer shares. Values only.
#include <cstdint>

namespace halvornsdk {

// The names are C string pointers, so == between two of them compares addresses, not characters.
// Put a std::string or std::string_view on one side, or use strcmp: std::string("customHead") ==
// SIMPEHEAD is true by text.
struct HalvSDKEvent {
  static constexpr const char* INITSUCCESS = "onInitSuccess";
  static constexpr const char* INITFAILED = "onInitFailed";
  static constexpr const char* LOGINSUCCESS = "onHalvLoginSuccess";
  static constexpr const char* LOGINFAILED = "onHalvLoginFailed";
  static constexpr const char* CANCELLOGIN = "onHalvCancelLogin";
  static constexpr const char* BINDSUCCESS = "onHalvBindSuccess";
  static constexpr const char* BINDFAILED = "onHalvBindFailed";
  static constexpr const char* BINDCANCEL = "onHalvBindCancel";
  static constexpr const char* UNBINDFAILED = "unbindHalvFailed";
  static constexpr const char* UNBINDSUCCESS = "unbindHalvSuccess";
  static constexpr const char* UNBINDCANCEL = "onHalvUnBindCancel";
  static constexpr const char* PAYSUCCESS = "onHalvPaySuccess";
  static constexpr const char* PAYFAILED = "onHalvPayFailed";
  static constexpr const char* PAYCANCEL = "onHalvPayCancel";
  static constexpr const char* SKUSUCCESS = "onHalvSkuSuccess";
  static constexpr const char* SKUFAILED = "onHalvSkuFailed";
  static constexpr const char* CHECKSTAND_PAY_SUCCESS = "onHalvCheckstandPaySuccess";
  static constexpr const char* CHECKSTAND_PAY_FAILED = "onHalvCheckstandPayFailed";
  static constexpr const char* QUERY_PUBLISHCENTER_GOODS_SUCCESS = "onHalvQueryPublishCenterGoodsSuccess";
  static constexpr const char* QUERY_PUBLISHCENTER_GOODS_FAILED = "onHalvQueryPublishCenterGoodsFailed";
  static constexpr const char* FIREBASETOKEN = "fireBaseToken";
  static constexpr const char* REWARDADLOADSTATECHANGED = "onRewardLoadStateChanged";
  static constexpr const char* REWARDADPLAYSTATECHANGED = "onRewardPlayStateChanged";
  static constexpr const char* VERIFYRESULT = "verifyResult";
  static constexpr const char* SIMPEHEAD = "customHead";
  static constexpr const char* BINDINFO = "loadBindInfo";
  static constexpr const char* QUESTIONINFO = "loadQuestionDataForResult";
  static constexpr const char* FINISHQUESTION = "finishExamine";
  static constexpr const char* DIAGNOSISNETWORKEND = "diagnosisNetworkEnd";
  static constexpr const char* GET_EMAIL_CODE = "getEmailCode";
  static constexpr const char* CHECK_BIND_STATUS = "checkBindStatus";
  static constexpr const char* VERIFY_EMAIL_CODE = "verifyEmailCode";
  static constexpr const char* UPDATE_PWD_RESULT = "updatePwdResult";
  static constexpr const char* DELETE_ACCOUNT_RESULT = "deleteResult";
  static constexpr const char* HALV_UNREAD_MESSAGE = "halvUnReadMessage";
  static constexpr const char* UPLOAD_FILE_RESULT = "uploadFileResult";
  static constexpr const char* HALV_REMOTE_NOTIFICATION = "RemoteNotification";
  static constexpr const char* HALV_CUSTOMER_SDK_INIT = "halvCustomerSdkInit";
  static constexpr const char* ON_HALV_RECEIVE_IDFA = "onHalvReceiveIDFA";
  static constexpr const char* HALV_AD_NETWORK_INIT_RESULT = "halvAdNetworkInitResult";
  static constexpr const char* GET_STORE_FRONT_INFO_RESULT = "getStorefrontInfoResult";
  // Capital On here and lower-case on in names such as onHalvReceiveIDFA are different text to a
  // comparison, and OnHalvSDKInitSuccess is a separate name from onInitSuccess.
  static constexpr const char* ON_NOTIFICATION_ACTION = "OnNotificationAction";
  static constexpr const char* ON_HALVSDK_INIT_SUCCESS = "OnHalvSDKInitSuccess";
  static constexpr const char* SET_UNREAD_MESSAGE_COUNT = "SetUnreadMessageCount";
  static constexpr const char* SET_FIREBASE_TOKEN = "SetFirebaseToken";
  static constexpr const char* REQUEST_USER_PERMISSION_RESULT = "RequestUserPermissionResult";
  // A code kept as text: compare it with a string, or parse it first. As characters 20000 and
  // 020000 differ, although the numbers are equal.
  static constexpr const char* CODE_VALID = "20000";
  // Granted is zero, so a plain truth test reads backwards: if (result) is taken for denied, 1,
  // and for don't ask again, 2. Compare with the named constant.
  static constexpr int32_t PERMISSION_REQUEST_RESULT_GRANTED = 0;
  static constexpr int32_t PERMISSION_REQUEST_RESULT_DENIED = 1;
  static constexpr int32_t PERMISSION_REQUEST_RESULT_DONTASKAGAIN = 2;
};

}  // namespace halvornsdk
