/*
 * Forms the middle of the SDK path: a call from HalvornSDK goes on to the HalvornSupportAndroid
 * instance with its arguments in the same order, and a result, where there is one, comes back
 * unchanged. Nothing is checked, cached or retried in between. The Android header is included on
 * this side, so HalvornSDK.cpp never names that class. Signatures in the layers must change
 * together, since most parameters are strings and a reordered pair would still compile while
 * sending values to the wrong place.
 */
#include "sdk/HalvornSDKImp.h"

#include "sdk/HalvornSupportAndroid.h"

namespace halvornsdk {

// One instance serves the whole process, built on first use. The methods below keep no reference
// to the Android object but ask for it again at each call, so there is no pointer here that has to
// be set up or refreshed.
HalvornSDKImp& HalvornSDKImp::getInstance() {
  static HalvornSDKImp instance;
  return instance;
}

// The listener goes to the same Android instance that receives the requests. This layer keeps no
// copy or list of listeners, so what a second registration does to the first is decided below.
void HalvornSDKImp::setListener(HalvornSDKListener* listener) {
  HalvornSupportAndroid::getInstance().setListener(listener);
}
void HalvornSDKImp::init(const std::string& platGameId, const std::string& platChannel, const std::string& operation,
                         const std::string& country_code_operation, bool enablePGS) {
  HalvornSupportAndroid::getInstance().init(platGameId, platChannel, operation, country_code_operation, enablePGS);
}
void HalvornSDKImp::setDebug(bool isDebug) { HalvornSupportAndroid::getInstance().setDebug(isDebug); }
// Takes the verdict as an argument because the graphics query belongs to HalvornSDK, which passes
// the result of ISSupportASTC. Code that calls this method directly has to work out the value
// itself.
void HalvornSDKImp::checkDeviceSupportASTC(bool supported) {
  HalvornSupportAndroid::getInstance().checkDeviceSupportASTC(supported);
}
void HalvornSDKImp::iptCoinsPay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                                const std::string& roleId) {
  HalvornSupportAndroid::getInstance().iptCoinsPay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDKImp::selectPic(bool isCamera) { HalvornSupportAndroid::getInstance().selectPic(isCamera); }
// Width and height pass unchanged, zero and negative values included. Neither their unit nor their
// limits are decided in this layer.
void HalvornSDKImp::selectCustomPic(bool isCamera, int32_t width, int32_t height) {
  HalvornSupportAndroid::getInstance().selectCustomPic(isCamera, width, height);
}
// HalvornSDK.cpp has no forwarder for this one. Inside this class a bare exit() means this method
// and not the C library function that ends the process; write ::exit or std::exit where that one
// is wanted.
void HalvornSDKImp::exit() { HalvornSupportAndroid::getInstance().exit(); }
void HalvornSDKImp::setOperation(const std::string& operation) {
  HalvornSupportAndroid::getInstance().setOperation(operation);
}
void HalvornSDKImp::setPackName(const std::string& packName) {
  HalvornSupportAndroid::getInstance().setPackName(packName);
}
void HalvornSDKImp::setDeviceId(const std::string& deviceId) {
  HalvornSupportAndroid::getInstance().setDeviceId(deviceId);
}
void HalvornSDKImp::setProtocolState(bool analytice_storage, bool ad_storage, bool ad_user_data,
                                     bool ad_presonalization) {
  HalvornSupportAndroid::getInstance().setProtocolState(analytice_storage, ad_storage, ad_user_data,
                                                        ad_presonalization);
}
void HalvornSDKImp::openDMA(const std::string& userProtocolUrl, const std::string& privateProtocolUrl,
                            bool needSecondaryPopup) {
  HalvornSupportAndroid::getInstance().openDMA(userProtocolUrl, privateProtocolUrl, needSecondaryPopup);
}
void HalvornSDKImp::needShowDMA() { HalvornSupportAndroid::getInstance().needShowDMA(); }
// Five strings in a row, three of them secretId, appSecret and aesKey, so a swap is not caught by
// the compiler. They are passed by reference and this layer stores none of them.
void HalvornSDKImp::initDataSDK(const std::string& baseUrl, const std::string& secretId, const std::string& appSecret,
                                const std::string& aesKey, const std::string& distinctId) {
  HalvornSupportAndroid::getInstance().initDataSDK(baseUrl, secretId, appSecret, aesKey, distinctId);
}
// Despite its name it returns nothing, so the level can't be read from the call itself.
void HalvornSDKImp::GetDeviceLevel() { HalvornSupportAndroid::getInstance().GetDeviceLevel(); }
void HalvornSDKImp::login(const std::string& channel) { HalvornSupportAndroid::getInstance().login(channel); }
void HalvornSDKImp::needShowLoginLoading(bool showLoading) {
  HalvornSupportAndroid::getInstance().needShowLoginLoading(showLoading);
}
void HalvornSDKImp::loginNewAccount() { HalvornSupportAndroid::getInstance().loginNewAccount(); }
void HalvornSDKImp::enterGame(const std::string& channel) { HalvornSupportAndroid::getInstance().enterGame(channel); }
void HalvornSDKImp::verifyAccount(const std::string& channel) {
  HalvornSupportAndroid::getInstance().verifyAccount(channel);
}
void HalvornSDKImp::deleteAccount() { HalvornSupportAndroid::getInstance().deleteAccount(); }
void HalvornSDKImp::bind(const std::string& channel) { HalvornSupportAndroid::getInstance().bind(channel); }
void HalvornSDKImp::unbind(const std::string& channel) { HalvornSupportAndroid::getInstance().unbind(channel); }
void HalvornSDKImp::loadBindInfo(const std::string& account_id) {
  HalvornSupportAndroid::getInstance().loadBindInfo(account_id);
}
bool HalvornSDKImp::isBindFacebook() { return HalvornSupportAndroid::getInstance().isBindFacebook(); }
bool HalvornSDKImp::isBindGoogle() { return HalvornSupportAndroid::getInstance().isBindGoogle(); }
bool HalvornSDKImp::isBindGPG() { return HalvornSupportAndroid::getInstance().isBindGPG(); }
bool HalvornSDKImp::isBindVK() { return HalvornSupportAndroid::getInstance().isBindVK(); }
bool HalvornSDKImp::isBindThird(const std::string& channel) {
  return HalvornSupportAndroid::getInstance().isBindThird(channel);
}
void HalvornSDKImp::StartAuthRealName(const std::string& url) {
  HalvornSupportAndroid::getInstance().StartAuthRealName(url);
}
// The result is a separate string, not a view of the current account. A copy kept by the caller
// doesn't follow a later login, so ask again after the account changes.
std::string HalvornSDKImp::userId() { return HalvornSupportAndroid::getInstance().userId(); }
void HalvornSDKImp::BindEmail(const std::string& account, const std::string& email, const std::string& password,
                              const std::string& code) {
  HalvornSupportAndroid::getInstance().BindEmail(account, email, password, code);
}
// Takes an auth token, not the address or account that BindEmail was given; updatePwdbyEmail needs
// a token too. These are plain strings, so passing an email address here compiles.
void HalvornSDKImp::unBindEmail(const std::string& auth_token) {
  HalvornSupportAndroid::getInstance().unBindEmail(auth_token);
}
void HalvornSDKImp::getEmailCode(const std::string& email, const std::string& language) {
  HalvornSupportAndroid::getInstance().getEmailCode(email, language);
}
void HalvornSDKImp::verifyEmailCode(const std::string& email, const std::string& code) {
  HalvornSupportAndroid::getInstance().verifyEmailCode(email, code);
}
void HalvornSDKImp::checkBindEmailStatus(const std::string& account_id) {
  HalvornSupportAndroid::getInstance().checkBindEmailStatus(account_id);
}
void HalvornSDKImp::checkBindAccountStatus(const std::string& email) {
  HalvornSupportAndroid::getInstance().checkBindAccountStatus(email);
}
void HalvornSDKImp::loginByEmail(const std::string& email, const std::string& password) {
  HalvornSupportAndroid::getInstance().loginByEmail(email, password);
}
void HalvornSDKImp::updatePwdbyEmail(const std::string& auth_token, const std::string& password) {
  HalvornSupportAndroid::getInstance().updatePwdbyEmail(auth_token, password);
}
// pay, Hwpay and BazaarPay take the same four arguments in the same order, so the payment route is
// chosen by the method called and not by an argument.
void HalvornSDKImp::pay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                        const std::string& roleId) {
  HalvornSupportAndroid::getInstance().pay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDKImp::Hwpay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                          const std::string& roleId) {
  HalvornSupportAndroid::getInstance().Hwpay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDKImp::BazaarPay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                              const std::string& roleId) {
  HalvornSupportAndroid::getInstance().BazaarPay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDKImp::CoinsPay(const std::string& serverid, const std::string& roleid, const std::string& cp_product_id,
                             const std::string& cp_order_id) {
  HalvornSupportAndroid::getInstance().CoinsPay(serverid, roleid, cp_product_id, cp_order_id);
}
void HalvornSDKImp::BlueStackPay(const std::string& cp_product_id, const std::string& cp_order_id,
                                 const std::string& server_id, const std::string& role_id) {
  HalvornSupportAndroid::getInstance().BlueStackPay(cp_product_id, cp_order_id, server_id, role_id);
}
void HalvornSDKImp::FlxPay(const std::string& goodId, const std::string& server_id, const std::string& role_id,
                           const std::string& cp_order_id, const std::string& cp_product_id,
                           const std::string& currencyCode, double price) {
  HalvornSupportAndroid::getInstance().FlxPay(goodId, server_id, role_id, cp_order_id, cp_product_id, currencyCode,
                                              price);
}
void HalvornSDKImp::VerifyFlexionOrder(const std::string& parms) {
  HalvornSupportAndroid::getInstance().VerifyFlexionOrder(parms);
}
// The parameters come packed in one string that is not parsed here, so a missing or malformed
// entry goes unnoticed in this layer.
void HalvornSDKImp::LaunchHalvPay(const std::string& payParams) {
  HalvornSupportAndroid::getInstance().LaunchHalvPay(payParams);
}
void HalvornSDKImp::openSubsCenter(const std::string& goodid) {
  HalvornSupportAndroid::getInstance().openSubsCenter(goodid);
}
// ids is one string, not a list. It is neither split nor checked here, so the separator is a
// matter between the caller and the code below, and an empty string is sent like another value.
void HalvornSDKImp::loadAllSkuDetails(const std::string& ids) {
  HalvornSupportAndroid::getInstance().loadAllSkuDetails(ids);
}
void HalvornSDKImp::loadAllHwSkuInfos(const std::string& ids) {
  HalvornSupportAndroid::getInstance().loadAllHwSkuInfos(ids);
}
void HalvornSDKImp::loadSubscribeDetail(const std::string& ids) {
  HalvornSupportAndroid::getInstance().loadSubscribeDetail(ids);
}
void HalvornSDKImp::loadHwSubscribeDetail(const std::string& ids) {
  HalvornSupportAndroid::getInstance().loadHwSubscribeDetail(ids);
}
void HalvornSDKImp::LoadCoinsSkuDetails(const std::string& skus) {
  HalvornSupportAndroid::getInstance().LoadCoinsSkuDetails(skus);
}
void HalvornSDKImp::LoadBlueStackSkuDetails(const std::string& goodIds) {
  HalvornSupportAndroid::getInstance().LoadBlueStackSkuDetails(goodIds);
}
void HalvornSDKImp::LoadProductDetailFx(const std::string& pids) {
  HalvornSupportAndroid::getInstance().LoadProductDetailFx(pids);
}
void HalvornSDKImp::initAdSDK() { HalvornSupportAndroid::getInstance().initAdSDK(); }
// userConsent and testMode are adjacent bools: InitAdNetwork(id, false, true) asks for test mode
// without consent, and the swapped call compiles just as well.
void HalvornSDKImp::InitAdNetwork(const std::string& gameId, bool userConsent, bool testMode) {
  HalvornSupportAndroid::getInstance().InitAdNetwork(gameId, userConsent, testMode);
}
void HalvornSDKImp::showAd(const std::string& adunitID) { HalvornSupportAndroid::getInstance().showAd(adunitID); }
bool HalvornSDKImp::isReady(const std::string& adunitID) {
  return HalvornSupportAndroid::getInstance().isReady(adunitID);
}
// Carries one key with one value. For several attributes trackEventMoreAttribute takes them
// together in the single string eventInfo, which is not examined here.
void HalvornSDKImp::trackEvent(const std::string& eventName, const std::string& eventKey,
                               const std::string& eventValue) {
  HalvornSupportAndroid::getInstance().trackEvent(eventName, eventKey, eventValue);
}
void HalvornSDKImp::trackEventMoreAttribute(const std::string& eventName, const std::string& eventInfo) {
  HalvornSupportAndroid::getInstance().trackEventMoreAttribute(eventName, eventInfo);
}
void HalvornSDKImp::firebaseEvent(const std::string& eventName, const std::string& key, const std::string& values) {
  HalvornSupportAndroid::getInstance().firebaseEvent(eventName, key, values);
}
// jsonValues has to be JSON text already when it arrives; no quoting or escaping is added on the
// way down, unlike what a caller of a JSON builder might expect.
void HalvornSDKImp::firebaseEventMoreAttribute(const std::string& eventName, const std::string& jsonValues) {
  HalvornSupportAndroid::getInstance().firebaseEventMoreAttribute(eventName, jsonValues);
}
void HalvornSDKImp::trackTTEvent(const std::string& eventName, const std::string& eventParams) {
  HalvornSupportAndroid::getInstance().trackTTEvent(eventName, eventParams);
}
void HalvornSDKImp::AdJustEvent(const std::string& eventToken, const std::string& eventParams) {
  HalvornSupportAndroid::getInstance().AdJustEvent(eventToken, eventParams);
}
// Adds price, currency and order id to the two arguments of AdJustEvent. A double can't hold a
// price such as 0.1 exactly, so compare such amounts with a tolerance, not with ==.
void HalvornSDKImp::AdJustPurchase(const std::string& eventToken, const std::string& eventParams, double price,
                                   const std::string& currencyCode, const std::string& orderId) {
  HalvornSupportAndroid::getInstance().AdJustPurchase(eventToken, eventParams, price, currencyCode, orderId);
}
void HalvornSDKImp::reportEventData(const std::string& eventName, const std::string& eventValue) {
  HalvornSupportAndroid::getInstance().reportEventData(eventName, eventValue);
}
void HalvornSDKImp::getFireBaseToken() { HalvornSupportAndroid::getInstance().getFireBaseToken(); }
std::string HalvornSDKImp::getAppsflyerID() { return HalvornSupportAndroid::getInstance().getAppsflyerID(); }
void HalvornSDKImp::share(int32_t activityId, const std::string& serverId, const std::string& roleId) {
  HalvornSupportAndroid::getInstance().share(activityId, serverId, roleId);
}
void HalvornSDKImp::Share(const std::string& shareChannels, int32_t shareType, const std::string& sharePath,
                          const std::string& shareText) {
  HalvornSupportAndroid::getInstance().Share(shareChannels, shareType, sharePath, shareText);
}
void HalvornSDKImp::shareAttribution(const std::string& serverId, const std::string& roleId) {
  HalvornSupportAndroid::getInstance().shareAttribution(serverId, roleId);
}
void HalvornSDKImp::NativeShare(const std::string& path) { HalvornSupportAndroid::getInstance().NativeShare(path); }
void HalvornSDKImp::callSDKShare(const std::string& imgUrl) {
  HalvornSupportAndroid::getInstance().callSDKShare(imgUrl);
}
// environmentType goes down without a range check. publicKey comes before signKey, and as both are
// strings, only the order tells them apart.
void HalvornSDKImp::InitChatSDK(int32_t environmentType, const std::string& publicKey, const std::string& signKey) {
  HalvornSupportAndroid::getInstance().InitChatSDK(environmentType, publicKey, signKey);
}
void HalvornSDKImp::JumpToMoudle(const std::string& moudle) {
  HalvornSupportAndroid::getInstance().JumpToMoudle(moudle);
}
// Eight strings in a row, so the compiler can't catch a swap, for example of sdkAccountId and
// cpAccountId. headBase64 carries data as text: Base64 uses four characters for three bytes, so
// 30,000 bytes of image become a 40,000 character argument.
void HalvornSDKImp::UpdateRoleInfo(const std::string& languageCode, const std::string& sdkAccountId,
                                   const std::string& cpAccountId, const std::string& playerId,
                                   const std::string& serverId, const std::string& nickName,
                                   const std::string& headBase64, const std::string& device_id) {
  HalvornSupportAndroid::getInstance().UpdateRoleInfo(languageCode, sdkAccountId, cpAccountId, playerId, serverId,
                                                      nickName, headBase64, device_id);
}
// The number doesn't come back from this call. HalvSDKEvent has the name halvUnReadMessage for an
// event of that kind.
void HalvornSDKImp::queryUnreadMessageNumber() { HalvornSupportAndroid::getInstance().queryUnreadMessageNumber(); }
void HalvornSDKImp::showForum(int32_t topMargin, int32_t marginLeft, int32_t marginRight, int32_t marginBottom,
                              const std::string& url) {
  HalvornSupportAndroid::getInstance().showForum(topMargin, marginLeft, marginRight, marginBottom, url);
}
void HalvornSDKImp::closeForum() { HalvornSupportAndroid::getInstance().closeForum(); }
void HalvornSDKImp::openQuesitonWeb() { HalvornSupportAndroid::getInstance().openQuesitonWeb(); }
void HalvornSDKImp::loadQuestionData(const std::string& queJson) {
  HalvornSupportAndroid::getInstance().loadQuestionData(queJson);
}
void HalvornSDKImp::jumpWeb(const std::string& jumpInfo) { HalvornSupportAndroid::getInstance().jumpWeb(jumpInfo); }
void HalvornSDKImp::JumpStore(const std::string& packageName) {
  HalvornSupportAndroid::getInstance().JumpStore(packageName);
}
std::string HalvornSDKImp::getOpenAppUrl() { return HalvornSupportAndroid::getInstance().getOpenAppUrl(); }
// A path is sent, not the bytes. The call gives no result, so its return is no sign that the file
// may be moved or deleted; HalvSDKEvent has the name uploadFileResult for the outcome.
void HalvornSDKImp::uploadFile(const std::string& filePath) {
  HalvornSupportAndroid::getInstance().uploadFile(filePath);
}
// app_id is a 32-bit integer, so its largest value is 2147483647. role_id is a string and keeps
// leading zeros and longer ids intact; don't turn it into a number on the way.
void HalvornSDKImp::QRCodeScan(int32_t app_id, const std::string& role_id, const std::string& role_name) {
  HalvornSupportAndroid::getInstance().QRCodeScan(app_id, role_id, role_name);
}
void HalvornSDKImp::networkDiagnostics(const std::string& url) {
  HalvornSupportAndroid::getInstance().networkDiagnostics(url);
}
std::string HalvornSDKImp::getDeviceId() { return HalvornSupportAndroid::getInstance().getDeviceId(); }
std::string HalvornSDKImp::getAdId() { return HalvornSupportAndroid::getInstance().getAdId(); }
std::string HalvornSDKImp::getDeviceManuf() { return HalvornSupportAndroid::getInstance().getDeviceManuf(); }
std::string HalvornSDKImp::getDeviceModel() { return HalvornSupportAndroid::getInstance().getDeviceModel(); }
std::string HalvornSDKImp::getDeviceLanguage() { return HalvornSupportAndroid::getInstance().getDeviceLanguage(); }
std::string HalvornSDKImp::SDKVersion() { return HalvornSupportAndroid::getInstance().SDKVersion(); }
bool HalvornSDKImp::IsEmulator() { return HalvornSupportAndroid::getInstance().IsEmulator(); }
bool HalvornSDKImp::isWindowPlatform() { return HalvornSupportAndroid::getInstance().isWindowPlatform(); }
// The bool is the Android instance's own answer, passed back as it is. showToast below returns
// nothing, so a caller learns about a failed copy but not about a failed toast.
bool HalvornSDKImp::copyData(const std::string& content) {
  return HalvornSupportAndroid::getInstance().copyData(content);
}
void HalvornSDKImp::showToast(const std::string& msg) { HalvornSupportAndroid::getInstance().showToast(msg); }
// Gives no result, so a caller must not use the permission merely because this call has returned.
// requestcode goes down beside the permission name and is not interpreted here.
void HalvornSDKImp::requestPermission(const std::string& permission, int32_t requestcode) {
  HalvornSupportAndroid::getInstance().requestPermission(permission, requestcode);
}
void HalvornSDKImp::showAlbumPermissonDialog() { HalvornSupportAndroid::getInstance().showAlbumPermissonDialog(); }

}  // namespace halvornsdk
