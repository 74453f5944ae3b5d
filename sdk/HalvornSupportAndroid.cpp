/*
 * Turns typed C++ calls into Java calls looked up by name, with the arguments matched by position.
 * Operations with a return type wait for the Java value and hand it straight back; the void ones
 * return nothing here, and answers from the native side arrive later as messages to the listener's
 * scene object. That makes setListener the natural first call, since it tells the Java side which
 * object to address. The sole state is the activity handle, shared by all operations through one
 * instance. Method names and argument order form a contract with the Java side that the C++
 * compiler cannot check.
 */
#include "sdk/HalvornSupportAndroid.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "sdk/HalvornSDKListener.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

// The instance is built on the first call, so that call also fixes the moment the current activity
// is read. If the constructor throws, the static stays uninitialised and the next call tries
// again.
HalvornSupportAndroid& HalvornSupportAndroid::getInstance() {
  static HalvornSupportAndroid instance;
  return instance;
}

// The handle is not refreshed later: if the app replaces its activity, this object keeps calling
// the one it captured here. The handle may be null, which setListener tests for before using it.
HalvornSupportAndroid::HalvornSupportAndroid()
    : ao(Android::AndroidJavaClass(Android::kPlayerClass).GetStaticObject("currentActivity")) {}

// Registers the listener by scene object name only. The pointer is not kept, so this class neither
// owns the listener nor extends its life. Both failures are logged and end the call without
// throwing, so a caller gets no sign that registration did not happen.
void HalvornSupportAndroid::setListener(HalvornSDKListener* listener) {
  if (!listener) {
    Engine::EngineLog::LogError("set HalvornSDKListener error, listener is null");
    return;
  }
  // A listener without a game object gives an empty name, which is still logged and sent. The name
  // is read once, so renaming the object afterwards needs another setListener call.
  const std::string name = listener->gameObject() ? listener->gameObject()->name : std::string();
  InitSdk::DebugLog("setListener " + name);
  // Comes after the debug log, so the name shows up in the log even when there is no activity to
  // send it to.
  if (!ao) {
    Engine::EngineLog::LogError("setListener error, current activity is null");
    return;
  }
  Java("setListenerObjectName", {name});
}

// Makes three Java calls in a fixed order: country code, then operation through setOperation, then
// the init request itself. An exception from an earlier call leaves the later ones unsent, so a
// failure in requestCountryCode means requestInit never runs. Note that platGameId and platChannel
// travel only with the last call.
void HalvornSupportAndroid::init(const std::string& platGameId, const std::string& platChannel,
                                 const std::string& operation, const std::string& country_code_operation,
                                 bool enablePGS) {
  Java("requestCountryCode", {country_code_operation});
  setOperation(operation);
  Java("requestInit", {platGameId, platChannel, enablePGS});
}

// The flag is sent as text, not as a boolean: true becomes "1" and false becomes "2". False is not
// "0", so keep the pair as it is when changing this.
void HalvornSupportAndroid::setDebug(bool isDebug) { Java("requestDebug", {std::string(isDebug ? "1" : "2")}); }

// Does no checking of its own: the caller has already found out whether ASTC is supported, and
// this passes the result on to Java.
void HalvornSupportAndroid::checkDeviceSupportASTC(bool supported) { Java("supportASTC", {supported}); }

// Takes its parameters in the same order as pay but sends them differently. A call with ("g1",
// "o1", "s1", "r1") reaches Java as ("o1", "s1", "r1", "g1"). All four are strings, so a wrong
// order would compile without complaint.
void HalvornSupportAndroid::iptCoinsPay(const std::string& goodsId, const std::string& cpOrderId,
                                        const std::string& serverId, const std::string& roleId) {
  Java("iptCoinsPay", {cpOrderId, serverId, roleId, goodsId});  // the goods id goes last
}

// Uses the same text coding as setDebug: "1" for the camera, "2" otherwise.
void HalvornSupportAndroid::selectPic(bool isCamera) { Java("selectImage", {std::string(isCamera ? "1" : "2")}); }

// Width and height go over as integers while the source stays text, so selectCustomPic(false, 200,
// 100) sends "2", 200, 100. No range check is made on the sizes.
void HalvornSupportAndroid::selectCustomPic(bool isCamera, int32_t width, int32_t height) {
  Java("selectCustomImage", {std::string(isCamera ? "1" : "2"), width, height});
}

// Only asks the Java side to exit; control returns to the caller, and nothing is torn down here.
void HalvornSupportAndroid::exit() { Java("requestExit", {}); }

// The key is tested before it is dereferenced, so the order of the two conditions matters. An
// empty result can come from a missing key or from the Java call itself, and the caller cannot
// tell which.
std::optional<std::string> HalvornSupportAndroid::getConfigValue(const std::optional<std::string>& key) {
  if (!key || key->empty()) return std::nullopt;
  return Java<std::optional<std::string>>("getConfigValue", {*key});
}

// Also used by init as its second step. Calling it alone sends requestABServer again without
// repeating the init request.
void HalvornSupportAndroid::setOperation(const std::string& operation) {
  Java("requestABServer", {std::string(operation)});
}
void HalvornSupportAndroid::setPackName(const std::string& packName) {
  Java("setPackageName", {std::string(packName)});
}
// Not the counterpart of getDeviceId: this goes to setChatDeviceId, while getDeviceId asks
// getDeviceID, so do not count on reading this value back.
void HalvornSupportAndroid::setDeviceId(const std::string& deviceId) {
  Java("setChatDeviceId", {std::string(deviceId)});
}
// Four booleans in a row are told apart by position alone, so a swapped pair at a call site would
// compile and send the wrong consent.
void HalvornSupportAndroid::setProtocolState(bool analytice_storage, bool ad_storage, bool ad_user_data,
                                             bool ad_presonalization) {
  Java("setProtocolState", {analytice_storage, ad_storage, ad_user_data, ad_presonalization});
}
// The Java name is "openMDA", unlike the C++ name. Names are resolved at run time, so respelling
// one on this side alone would break the call.
void HalvornSupportAndroid::openDMA(const std::string& userProtocolUrl, const std::string& privateProtocolUrl,
                                    bool needSecondaryPopup) {
  Java("openMDA", {std::string(userProtocolUrl), std::string(privateProtocolUrl), needSecondaryPopup});
}
// Returns nothing although the name reads like a question, so the caller cannot branch on it
// directly.
void HalvornSupportAndroid::needShowDMA() { Java("requestNeedShowDMA", {}); }
void HalvornSupportAndroid::initDataSDK(const std::string& baseUrl, const std::string& secretId,
                                        const std::string& appSecret, const std::string& aesKey,
                                        const std::string& distinctId) {
  Java("initDataSdk", {std::string(baseUrl), std::string(secretId), std::string(appSecret), std::string(aesKey),
                       std::string(distinctId)});
}
void HalvornSupportAndroid::GetDeviceLevel() { Java("getDeviceLevel", {}); }
void HalvornSupportAndroid::login(const std::string& channel) { Java("requestLogin", {std::string(channel)}); }
void HalvornSupportAndroid::needShowLoginLoading(bool showLoading) { Java("needShowLoginLoading", {showLoading}); }
void HalvornSupportAndroid::loginNewAccount() { Java("requestLoginNewAccount", {}); }
void HalvornSupportAndroid::enterGame(const std::string& channel) { Java("enterGame", {std::string(channel)}); }
void HalvornSupportAndroid::verifyAccount(const std::string& channel) { Java("verifyAccount", {std::string(channel)}); }
void HalvornSupportAndroid::deleteAccount() { Java("deleteAccount", {}); }
void HalvornSupportAndroid::bind(const std::string& channel) { Java("requestBind", {std::string(channel)}); }
void HalvornSupportAndroid::unbind(const std::string& channel) { Java("requestUnBind", {std::string(channel)}); }
void HalvornSupportAndroid::loadBindInfo(const std::string& account_id) {
  Java("requestBindInfo", {std::string(account_id)});
}
bool HalvornSupportAndroid::isBindFacebook() { return Java<bool>("requestIsBindFaceBook", {}); }
bool HalvornSupportAndroid::isBindGoogle() { return Java<bool>("requestIsBindGoogle", {}); }
bool HalvornSupportAndroid::isBindGPG() { return Java<bool>("requestIsBindGPG", {}); }
bool HalvornSupportAndroid::isBindVK() { return Java<bool>("requestIsBindVK", {}); }
// Takes the channel as a parameter, whereas the four checks above each have their own Java method
// and no argument.
bool HalvornSupportAndroid::isBindThird(const std::string& channel) {
  return Java<bool>("requestIsBind", {std::string(channel)});
}
void HalvornSupportAndroid::StartAuthRealName(const std::string& url) { Java("startAuthRealName", {std::string(url)}); }
std::string HalvornSupportAndroid::userId() { return Java<std::string>("getUserId", {}); }
void HalvornSupportAndroid::BindEmail(const std::string& account, const std::string& email, const std::string& password,
                                      const std::string& code) {
  Java("bindEmail", {std::string(account), std::string(email), std::string(password), std::string(code)});
}
void HalvornSupportAndroid::unBindEmail(const std::string& auth_token) {
  Java("unBindEmail", {std::string(auth_token)});
}
void HalvornSupportAndroid::getEmailCode(const std::string& email, const std::string& language) {
  Java("getEmailCode", {std::string(email), std::string(language)});
}
void HalvornSupportAndroid::verifyEmailCode(const std::string& email, const std::string& code) {
  Java("verifyEmailCode", {std::string(email), std::string(code)});
}
// Looks up by account id; checkBindAccountStatus goes the other way and starts from an email
// address.
void HalvornSupportAndroid::checkBindEmailStatus(const std::string& account_id) {
  Java("checkBindEmailStatus", {std::string(account_id)});
}
void HalvornSupportAndroid::checkBindAccountStatus(const std::string& email) {
  Java("checkBindAccountStatus", {std::string(email)});
}
void HalvornSupportAndroid::loginByEmail(const std::string& email, const std::string& password) {
  Java("requestEmailLogin", {std::string(email), std::string(password)});
}
void HalvornSupportAndroid::updatePwdbyEmail(const std::string& auth_token, const std::string& password) {
  Java("requestUpdatePwd", {std::string(auth_token), std::string(password)});
}
void HalvornSupportAndroid::pay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                                const std::string& roleId) {
  Java("requestPay", {std::string(goodsId), std::string(cpOrderId), std::string(serverId), std::string(roleId)});
}
void HalvornSupportAndroid::Hwpay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                                  const std::string& roleId) {
  Java("requestHwPay", {std::string(goodsId), std::string(cpOrderId), std::string(serverId), std::string(roleId)});
}
void HalvornSupportAndroid::BazaarPay(const std::string& goodsId, const std::string& cpOrderId,
                                      const std::string& serverId, const std::string& roleId) {
  Java("requestBaZaarPay", {std::string(goodsId), std::string(cpOrderId), std::string(serverId), std::string(roleId)});
}
// Server and role come first here, then product and order, the reverse of the grouping in pay and
// BlueStackPay. Do not copy an argument list from one payment call to another.
void HalvornSupportAndroid::CoinsPay(const std::string& serverid, const std::string& roleid,
                                     const std::string& cp_product_id, const std::string& cp_order_id) {
  Java("coinsPay", {std::string(serverid), std::string(roleid), std::string(cp_product_id), std::string(cp_order_id)});
}
void HalvornSupportAndroid::BlueStackPay(const std::string& cp_product_id, const std::string& cp_order_id,
                                         const std::string& server_id, const std::string& role_id) {
  Java("requestBlueStackPay",
       {std::string(cp_product_id), std::string(cp_order_id), std::string(server_id), std::string(role_id)});
}
// Carries both goodId and cp_product_id as separate values, at the first and fifth positions. The
// price is passed as a double after the currency code, with no rounding or formatting here.
void HalvornSupportAndroid::FlxPay(const std::string& goodId, const std::string& server_id, const std::string& role_id,
                                   const std::string& cp_order_id, const std::string& cp_product_id,
                                   const std::string& currencyCode, double price) {
  Java("flxPay", {std::string(goodId), std::string(server_id), std::string(role_id), std::string(cp_order_id),
                  std::string(cp_product_id), std::string(currencyCode), price});
}
void HalvornSupportAndroid::VerifyFlexionOrder(const std::string& parms) {
  Java("verifyflexionOrder", {std::string(parms)});
}
void HalvornSupportAndroid::LaunchHalvPay(const std::string& payParams) {
  Java("launchHalvPay", {std::string(payParams)});
}
void HalvornSupportAndroid::openSubsCenter(const std::string& goodid) { Java("openSubsCenter", {std::string(goodid)}); }
// The ids travel as one string, here and in the loaders below; nothing is split or validated on
// this side, so the caller must supply the format Java expects.
void HalvornSupportAndroid::loadAllSkuDetails(const std::string& ids) { Java("requestSkuDetails", {std::string(ids)}); }
void HalvornSupportAndroid::loadAllHwSkuInfos(const std::string& ids) {
  Java("requestHwSkuDetails", {std::string(ids)});
}
void HalvornSupportAndroid::loadSubscribeDetail(const std::string& ids) {
  Java("requestSubsDetails", {std::string(ids)});
}
void HalvornSupportAndroid::loadHwSubscribeDetail(const std::string& ids) {
  Java("requestHwSubsDetails", {std::string(ids)});
}
void HalvornSupportAndroid::LoadCoinsSkuDetails(const std::string& skus) {
  Java("requestCoinsSkuDetails", {std::string(skus)});
}
void HalvornSupportAndroid::LoadBlueStackSkuDetails(const std::string& goodIds) {
  Java("loadBlueStackSkuDetails", {std::string(goodIds)});
}
void HalvornSupportAndroid::LoadProductDetailFx(const std::string& pids) {
  Java("loadFlxProductDetail", {std::string(pids)});
}
void HalvornSupportAndroid::initAdSDK() { Java("requestInitAdSDK", {}); }
void HalvornSupportAndroid::InitAdNetwork(const std::string& gameId, bool userConsent, bool testMode) {
  Java("initAdNetwork", {std::string(gameId), userConsent, testMode});
}
// Does not consult isReady first; a caller that needs a loaded ad has to ask for itself.
void HalvornSupportAndroid::showAd(const std::string& adunitID) { Java("showAd", {std::string(adunitID)}); }
bool HalvornSupportAndroid::isReady(const std::string& adunitID) {
  return Java<bool>("isReady", {std::string(adunitID)});
}
void HalvornSupportAndroid::trackEvent(const std::string& eventName, const std::string& eventKey,
                                       const std::string& eventValue) {
  Java("trackEvent", {std::string(eventName), std::string(eventKey), std::string(eventValue)});
}
// Shares the Java name "trackEvent" with the method above, so the number of arguments, two instead
// of three, is what separates them. The firebaseEvent pair works the same way.
void HalvornSupportAndroid::trackEventMoreAttribute(const std::string& eventName, const std::string& eventInfo) {
  Java("trackEvent", {std::string(eventName), std::string(eventInfo)});
}
void HalvornSupportAndroid::firebaseEvent(const std::string& eventName, const std::string& key,
                                          const std::string& values) {
  Java("requestFireBaseEvent", {std::string(eventName), std::string(key), std::string(values)});
}
void HalvornSupportAndroid::firebaseEventMoreAttribute(const std::string& eventName, const std::string& jsonValues) {
  Java("requestFireBaseEvent", {std::string(eventName), std::string(jsonValues)});
}
void HalvornSupportAndroid::trackTTEvent(const std::string& eventName, const std::string& eventParams) {
  Java("halvTrackTTEvent", {std::string(eventName), std::string(eventParams)});
}
void HalvornSupportAndroid::AdJustEvent(const std::string& eventToken, const std::string& eventParams) {
  Java("adjustEvent", {std::string(eventToken), std::string(eventParams)});
}
// Price comes before the currency code here, the opposite of FlxPay.
void HalvornSupportAndroid::AdJustPurchase(const std::string& eventToken, const std::string& eventParams, double price,
                                           const std::string& currencyCode, const std::string& orderId) {
  Java("ajPurchase",
       {std::string(eventToken), std::string(eventParams), price, std::string(currencyCode), std::string(orderId)});
}
void HalvornSupportAndroid::reportEventData(const std::string& eventName, const std::string& eventValue) {
  Java("reportEventData", {std::string(eventName), std::string(eventValue)});
}
void HalvornSupportAndroid::getFireBaseToken() { Java("getFireBaseToken", {}); }
std::string HalvornSupportAndroid::getAppsflyerID() { return Java<std::string>("getAppsFlyerId", {}); }
// This and Share below differ only by case in C++ and both call Java's "share". This one sends an
// integer and two strings; the other sends four arguments starting with a string.
void HalvornSupportAndroid::share(int32_t activityId, const std::string& serverId, const std::string& roleId) {
  Java("share", {activityId, std::string(serverId), std::string(roleId)});
}
void HalvornSupportAndroid::Share(const std::string& shareChannels, int32_t shareType, const std::string& sharePath,
                                  const std::string& shareText) {
  Java("share", {std::string(shareChannels), shareType, std::string(sharePath), std::string(shareText)});
}
void HalvornSupportAndroid::shareAttribution(const std::string& serverId, const std::string& roleId) {
  Java("uploadShareParams", {std::string(serverId), std::string(roleId)});
}
void HalvornSupportAndroid::NativeShare(const std::string& path) { Java("sharePic", {std::string(path)}); }
void HalvornSupportAndroid::callSDKShare(const std::string& imgUrl) {
  Java("requestCallSDKShare", {std::string(imgUrl)});
}
void HalvornSupportAndroid::InitChatSDK(int32_t environmentType, const std::string& publicKey,
                                        const std::string& signKey) {
  Java("initConfig", {environmentType, std::string(publicKey), std::string(signKey)});
}
void HalvornSupportAndroid::JumpToMoudle(const std::string& moudle) { Java("jumpToEntry", {std::string(moudle)}); }
// Eight strings in a row, with three different ids for account and player in the middle; the order
// must stay the same as in the Java method.
void HalvornSupportAndroid::UpdateRoleInfo(const std::string& languageCode, const std::string& sdkAccountId,
                                           const std::string& cpAccountId, const std::string& playerId,
                                           const std::string& serverId, const std::string& nickName,
                                           const std::string& headBase64, const std::string& device_id) {
  Java("updateUserInfo",
       {std::string(languageCode), std::string(sdkAccountId), std::string(cpAccountId), std::string(playerId),
        std::string(serverId), std::string(nickName), std::string(headBase64), std::string(device_id)});
}
void HalvornSupportAndroid::queryUnreadMessageNumber() { Java("queryUnreadMessageNumber", {}); }
// Margins run top, left, right, bottom: showForum(10, 20, 30, 40, url) leaves 30 on the right and
// 40 at the bottom.
void HalvornSupportAndroid::showForum(int32_t topMargin, int32_t marginLeft, int32_t marginRight, int32_t marginBottom,
                                      const std::string& url) {
  Java("showCommunity", {topMargin, marginLeft, marginRight, marginBottom, std::string(url)});
}
void HalvornSupportAndroid::closeForum() { Java("dismissCommunity", {}); }
void HalvornSupportAndroid::openQuesitonWeb() { Java("requestOpenWebView", {}); }
void HalvornSupportAndroid::loadQuestionData(const std::string& queJson) {
  Java("loadQuestionData", {std::string(queJson)});
}
void HalvornSupportAndroid::jumpWeb(const std::string& jumpInfo) { Java("jumpWeb", {std::string(jumpInfo)}); }
void HalvornSupportAndroid::JumpStore(const std::string& packageName) {
  Java("jumpGooglePlayStore", {std::string(packageName)});
}
std::string HalvornSupportAndroid::getOpenAppUrl() { return Java<std::string>("getOpenByUrl", {}); }
void HalvornSupportAndroid::uploadFile(const std::string& filePath) { Java("uploadFile", {std::string(filePath)}); }
void HalvornSupportAndroid::QRCodeScan(int32_t app_id, const std::string& role_id, const std::string& role_name) {
  Java("qrCodeScan", {app_id, std::string(role_id), std::string(role_name)});
}
void HalvornSupportAndroid::networkDiagnostics(const std::string& url) {
  Java("networkdiagnostics", {std::string(url)});
}
std::string HalvornSupportAndroid::getDeviceId() { return Java<std::string>("getDeviceID", {}); }
std::string HalvornSupportAndroid::getAdId() { return Java<std::string>("getAdId", {}); }
std::string HalvornSupportAndroid::getDeviceManuf() { return Java<std::string>("requestDeviceManuf", {}); }
std::string HalvornSupportAndroid::getDeviceModel() { return Java<std::string>("requestDeviceModel", {}); }
std::string HalvornSupportAndroid::getDeviceLanguage() { return Java<std::string>("requestDeviceLanguage", {}); }
std::string HalvornSupportAndroid::SDKVersion() { return Java<std::string>("getSDKVersion", {}); }
bool HalvornSupportAndroid::IsEmulator() { return Java<bool>("checkEmulator", {}); }
bool HalvornSupportAndroid::isWindowPlatform() { return Java<bool>("isWindowsPlatForm", {}); }
bool HalvornSupportAndroid::copyData(const std::string& content) { return Java<bool>("copy", {std::string(content)}); }
void HalvornSupportAndroid::showToast(const std::string& msg) { Java("showMsg", {std::string(msg)}); }
// The Java name is spelled "requestPermisson", and showAlbumPermissonDialog relies on a similar
// spelling; both strings must match the Java side letter for letter.
void HalvornSupportAndroid::requestPermission(const std::string& permission, int32_t requestcode) {
  Java("requestPermisson", {std::string(permission), requestcode});
}
void HalvornSupportAndroid::showAlbumPermissonDialog() { Java("showPermissonDialog", {}); }

}  // namespace halvornsdk
