/*
 * Passes game calls to the shared HalvornSDKImp, which hands them to HalvornSupportAndroid. The
 * ASTC check does work of its own: it asks the graphics device here and sends the verdict down as
 * a bool. A second group, from openURL to GetStorefrontInfo, ends here with fixed results and
 * never reaches the next layer. No method reads a member of its own object, so the shared instance
 * and a separately made one act alike. Set the listener before a request whose answer matters,
 * because a void return carries no outcome.
 */
#include "sdk/HalvornSDK.h"

#include "sdk/CheckDeviceLevelUtil.h"
#include "sdk/HalvornSDKImp.h"

namespace halvornsdk {

namespace {
// Engine codes of the ASTC formats, block sizes 4x4 to 12x12.
constexpr int kAstcFormats[] = {48, 49, 50, 51, 52, 53};
}  // namespace

// A function-local static is built on the first call, and the language makes that construction
// happen once even if two threads arrive together. Later calls return the same object by
// reference. The guarantee covers construction, not the calls made on the object afterwards.
HalvornSDK& HalvornSDK::getInstance() {
  static HalvornSDK instance;
  return instance;
}

// The pointer goes down as given, null included, and nothing here takes ownership or deletes it.
// Its owner has to keep the listener alive while it is registered.
void HalvornSDK::setListener(HalvornSDKListener* listener) { HalvornSDKImp::getInstance().setListener(listener); }
// Four strings of one type stand side by side, so two swapped arguments still compile. operation
// and country_code_operation are separate values, and this layer derives neither from the other.
void HalvornSDK::init(const std::string& platGameId, const std::string& platChannel, const std::string& operation,
                      const std::string& country_code_operation, bool enablePGS) {
  HalvornSDKImp::getInstance().init(platGameId, platChannel, operation, country_code_operation, enablePGS);
}
void HalvornSDK::setDebug(bool isDebug) { HalvornSDKImp::getInstance().setDebug(isDebug); }
// The query is done in this layer, so the next one receives a finished verdict. The method returns
// nothing; code that needs the answer itself calls ISSupportASTC.
void HalvornSDK::checkDeviceSupportASTC() { HalvornSDKImp::getInstance().checkDeviceSupportASTC(ISSupportASTC()); }

bool HalvornSDK::ISSupportASTC() {
  // Stops at the first format the device lacks: if 48, 49 and 50 are supported and 51 is not, the
  // fourth test returns false, and 52 and 53 are not asked about. One missing block size therefore
  // rules out ASTC as a whole.
  for (int format : kAstcFormats)
    if (!GraphicsDeviceInfo::Supports(format)) return false;
  return true;
}

void HalvornSDK::iptCoinsPay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                             const std::string& roleId) {
  HalvornSDKImp::getInstance().iptCoinsPay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDK::selectPic(bool isCamera) { HalvornSDKImp::getInstance().selectPic(isCamera); }
void HalvornSDK::selectCustomPic(bool isCamera, int32_t width, int32_t height) {
  HalvornSDKImp::getInstance().selectCustomPic(isCamera, width, height);
}

// Ignores its argument, left unnamed for that reason, and answers false for an empty URL and a
// valid one alike. A caller can't tell from the result whether the address was at fault.
bool HalvornSDK::openURL(const std::string&) { return false; }
bool HalvornSDK::isInstallApp(const std::string&) { return false; }
std::string HalvornSDK::SDKGetCountry() { return {}; }
// An empty JSON object can be parsed without error, unlike the empty string from SDKGetCountry. It
// holds no inset keys, so the reader has to supply its own defaults.
std::string HalvornSDK::GetSafeInsets() { return "{}"; }
// From here to GetStorefrontInfo the bodies are empty. They return at once and start no request,
// so code that calls one must not wait for an answer before going on.
void HalvornSDK::set_ios_af_params(const std::string&, const std::string&) {}
void HalvornSDK::initStoreKitConversion(const std::string&) {}
void HalvornSDK::changeStoreKitConversion(const std::string&, const std::string&) {}
void HalvornSDK::saveEmailToFirebase(const std::string&) {}
void HalvornSDK::saveScoreToGameCenter(const std::string&, int32_t) {}
void HalvornSDK::saveAchievmentToGameCenter(const std::string&, double) {}
// HalvSDKEvent has the names onHalvReceiveIDFA and getStorefrontInfoResult, but neither this call
// nor GetStorefrontInfo causes such an event.
void HalvornSDK::requestIDFA() {}
void HalvornSDK::GetStorefrontInfo() {}

// The text keeps its case on the way down. The header's constants are Release and Beta with a
// capital but formal and advance without, so use those constants instead of typing the word.
void HalvornSDK::setOperation(const std::string& operation) { HalvornSDKImp::getInstance().setOperation(operation); }
void HalvornSDK::setPackName(const std::string& packName) { HalvornSDKImp::getInstance().setPackName(packName); }
void HalvornSDK::setDeviceId(const std::string& deviceId) { HalvornSDKImp::getInstance().setDeviceId(deviceId); }
// Four adjacent bools: a swapped pair compiles and gives one setting the value of another. They
// are sent together, so a change to one needs the current values of the other three.
void HalvornSDK::setProtocolState(bool analytice_storage, bool ad_storage, bool ad_user_data, bool ad_presonalization) {
  HalvornSDKImp::getInstance().setProtocolState(analytice_storage, ad_storage, ad_user_data, ad_presonalization);
}
void HalvornSDK::openDMA(const std::string& userProtocolUrl, const std::string& privateProtocolUrl,
                         bool needSecondaryPopup) {
  HalvornSDKImp::getInstance().openDMA(userProtocolUrl, privateProtocolUrl, needSecondaryPopup);
}
void HalvornSDK::needShowDMA() { HalvornSDKImp::getInstance().needShowDMA(); }
void HalvornSDK::initDataSDK(const std::string& baseUrl, const std::string& secretId, const std::string& appSecret,
                             const std::string& aesKey, const std::string& distinctId) {
  HalvornSDKImp::getInstance().initDataSDK(baseUrl, secretId, appSecret, aesKey, distinctId);
}
void HalvornSDK::GetDeviceLevel() { HalvornSDKImp::getInstance().GetDeviceLevel(); }
// channel is sent as text and not compared with the header's channel constants, so google from
// GOOGLE and a differently written Google both go down as they are.
void HalvornSDK::login(const std::string& channel) { HalvornSDKImp::getInstance().login(channel); }
void HalvornSDK::needShowLoginLoading(bool showLoading) {
  HalvornSDKImp::getInstance().needShowLoginLoading(showLoading);
}
void HalvornSDK::loginNewAccount() { HalvornSDKImp::getInstance().loginNewAccount(); }
void HalvornSDK::enterGame(const std::string& channel) { HalvornSDKImp::getInstance().enterGame(channel); }
void HalvornSDK::verifyAccount(const std::string& channel) { HalvornSDKImp::getInstance().verifyAccount(channel); }
void HalvornSDK::deleteAccount() { HalvornSDKImp::getInstance().deleteAccount(); }
void HalvornSDK::bind(const std::string& channel) { HalvornSDKImp::getInstance().bind(channel); }
void HalvornSDK::unbind(const std::string& channel) { HalvornSDKImp::getInstance().unbind(channel); }
void HalvornSDK::loadBindInfo(const std::string& account_id) { HalvornSDKImp::getInstance().loadBindInfo(account_id); }
// The isBind calls answer at once with a bool, unlike loadBindInfo, which returns nothing.
// isBindThird takes the channel as an argument, where the other four fix it by their names.
bool HalvornSDK::isBindFacebook() { return HalvornSDKImp::getInstance().isBindFacebook(); }
bool HalvornSDK::isBindGoogle() { return HalvornSDKImp::getInstance().isBindGoogle(); }
bool HalvornSDK::isBindGPG() { return HalvornSDKImp::getInstance().isBindGPG(); }
bool HalvornSDK::isBindVK() { return HalvornSDKImp::getInstance().isBindVK(); }
bool HalvornSDK::isBindThird(const std::string& channel) { return HalvornSDKImp::getInstance().isBindThird(channel); }
void HalvornSDK::StartAuthRealName(const std::string& url) { HalvornSDKImp::getInstance().StartAuthRealName(url); }
std::string HalvornSDK::userId() { return HalvornSDKImp::getInstance().userId(); }
void HalvornSDK::BindEmail(const std::string& account, const std::string& email, const std::string& password,
                           const std::string& code) {
  HalvornSDKImp::getInstance().BindEmail(account, email, password, code);
}
void HalvornSDK::unBindEmail(const std::string& auth_token) { HalvornSDKImp::getInstance().unBindEmail(auth_token); }
void HalvornSDK::getEmailCode(const std::string& email, const std::string& language) {
  HalvornSDKImp::getInstance().getEmailCode(email, language);
}
void HalvornSDK::verifyEmailCode(const std::string& email, const std::string& code) {
  HalvornSDKImp::getInstance().verifyEmailCode(email, code);
}
// This check starts from an account id, while checkBindAccountStatus below starts from an email
// address. The names are close and the parameter types are the same, so choose by what the caller
// has in hand.
void HalvornSDK::checkBindEmailStatus(const std::string& account_id) {
  HalvornSDKImp::getInstance().checkBindEmailStatus(account_id);
}
void HalvornSDK::checkBindAccountStatus(const std::string& email) {
  HalvornSDKImp::getInstance().checkBindAccountStatus(email);
}
void HalvornSDK::loginByEmail(const std::string& email, const std::string& password) {
  HalvornSDKImp::getInstance().loginByEmail(email, password);
}
void HalvornSDK::updatePwdbyEmail(const std::string& auth_token, const std::string& password) {
  HalvornSDKImp::getInstance().updatePwdbyEmail(auth_token, password);
}
// Returning says that the request went down, not that a payment took place. HalvSDKEvent has
// separate success, failure and cancel names to tell the outcomes apart.
void HalvornSDK::pay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                     const std::string& roleId) {
  HalvornSDKImp::getInstance().pay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDK::Hwpay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                       const std::string& roleId) {
  HalvornSDKImp::getInstance().Hwpay(goodsId, cpOrderId, serverId, roleId);
}
void HalvornSDK::BazaarPay(const std::string& goodsId, const std::string& cpOrderId, const std::string& serverId,
                           const std::string& roleId) {
  HalvornSDKImp::getInstance().BazaarPay(goodsId, cpOrderId, serverId, roleId);
}
// Server and role come first here, product and order last, which is pay with its halves exchanged.
// Moving a call over from pay by changing the name alone would send goodsId as serverid.
void HalvornSDK::CoinsPay(const std::string& serverid, const std::string& roleid, const std::string& cp_product_id,
                          const std::string& cp_order_id) {
  HalvornSDKImp::getInstance().CoinsPay(serverid, roleid, cp_product_id, cp_order_id);
}
void HalvornSDK::BlueStackPay(const std::string& cp_product_id, const std::string& cp_order_id,
                              const std::string& server_id, const std::string& role_id) {
  HalvornSDKImp::getInstance().BlueStackPay(cp_product_id, cp_order_id, server_id, role_id);
}
// server_id and role_id sit between goodId and the order id, and the product id follows the order
// id. The price is a double that travels beside its currency code; neither is converted or rounded
// here.
void HalvornSDK::FlxPay(const std::string& goodId, const std::string& server_id, const std::string& role_id,
                        const std::string& cp_order_id, const std::string& cp_product_id,
                        const std::string& currencyCode, double price) {
  HalvornSDKImp::getInstance().FlxPay(goodId, server_id, role_id, cp_order_id, cp_product_id, currencyCode, price);
}
void HalvornSDK::VerifyFlexionOrder(const std::string& parms) {
  HalvornSDKImp::getInstance().VerifyFlexionOrder(parms);
}
void HalvornSDK::LaunchHalvPay(const std::string& payParams) { HalvornSDKImp::getInstance().LaunchHalvPay(payParams); }
void HalvornSDK::openSubsCenter(const std::string& goodid) { HalvornSDKImp::getInstance().openSubsCenter(goodid); }
void HalvornSDK::loadAllSkuDetails(const std::string& ids) { HalvornSDKImp::getInstance().loadAllSkuDetails(ids); }
void HalvornSDK::loadAllHwSkuInfos(const std::string& ids) { HalvornSDKImp::getInstance().loadAllHwSkuInfos(ids); }
void HalvornSDK::loadSubscribeDetail(const std::string& ids) { HalvornSDKImp::getInstance().loadSubscribeDetail(ids); }
void HalvornSDK::loadHwSubscribeDetail(const std::string& ids) {
  HalvornSDKImp::getInstance().loadHwSubscribeDetail(ids);
}
void HalvornSDK::LoadCoinsSkuDetails(const std::string& skus) {
  HalvornSDKImp::getInstance().LoadCoinsSkuDetails(skus);
}
void HalvornSDK::LoadBlueStackSkuDetails(const std::string& goodIds) {
  HalvornSDKImp::getInstance().LoadBlueStackSkuDetails(goodIds);
}
void HalvornSDK::LoadProductDetailFx(const std::string& pids) {
  HalvornSDKImp::getInstance().LoadProductDetailFx(pids);
}
void HalvornSDK::initAdSDK() { HalvornSDKImp::getInstance().initAdSDK(); }
void HalvornSDK::InitAdNetwork(const std::string& gameId, bool userConsent, bool testMode) {
  HalvornSDKImp::getInstance().InitAdNetwork(gameId, userConsent, testMode);
}
// Doesn't call isReady first. A caller that wants to show an advert only when one is ready has to
// ask isReady itself, with the same adunitID.
void HalvornSDK::showAd(const std::string& adunitID) { HalvornSDKImp::getInstance().showAd(adunitID); }
bool HalvornSDK::isReady(const std::string& adunitID) { return HalvornSDKImp::getInstance().isReady(adunitID); }
void HalvornSDK::trackEvent(const std::string& eventName, const std::string& eventKey, const std::string& eventValue) {
  HalvornSDKImp::getInstance().trackEvent(eventName, eventKey, eventValue);
}
void HalvornSDK::trackEventMoreAttribute(const std::string& eventName, const std::string& eventInfo) {
  HalvornSDKImp::getInstance().trackEventMoreAttribute(eventName, eventInfo);
}
void HalvornSDK::firebaseEvent(const std::string& eventName, const std::string& key, const std::string& values) {
  HalvornSDKImp::getInstance().firebaseEvent(eventName, key, values);
}
void HalvornSDK::firebaseEventMoreAttribute(const std::string& eventName, const std::string& jsonValues) {
  HalvornSDKImp::getInstance().firebaseEventMoreAttribute(eventName, jsonValues);
}
void HalvornSDK::trackTTEvent(const std::string& eventName, const std::string& eventParams) {
  HalvornSDKImp::getInstance().trackTTEvent(eventName, eventParams);
}
void HalvornSDK::AdJustEvent(const std::string& eventToken, const std::string& eventParams) {
  HalvornSDKImp::getInstance().AdJustEvent(eventToken, eventParams);
}
void HalvornSDK::AdJustPurchase(const std::string& eventToken, const std::string& eventParams, double price,
                                const std::string& currencyCode, const std::string& orderId) {
  HalvornSDKImp::getInstance().AdJustPurchase(eventToken, eventParams, price, currencyCode, orderId);
}
void HalvornSDK::reportEventData(const std::string& eventName, const std::string& eventValue) {
  HalvornSDKImp::getInstance().reportEventData(eventName, eventValue);
}
void HalvornSDK::getFireBaseToken() { HalvornSDKImp::getInstance().getFireBaseToken(); }
std::string HalvornSDK::getAppsflyerID() { return HalvornSDKImp::getInstance().getAppsflyerID(); }
// share and Share differ in the case of one letter, and C++ treats them as unrelated methods. This
// one takes three arguments and Share takes four, so a mix-up normally fails to compile.
void HalvornSDK::share(int32_t activityId, const std::string& serverId, const std::string& roleId) {
  HalvornSDKImp::getInstance().share(activityId, serverId, roleId);
}
void HalvornSDK::Share(const std::string& shareChannels, int32_t shareType, const std::string& sharePath,
                       const std::string& shareText) {
  HalvornSDKImp::getInstance().Share(shareChannels, shareType, sharePath, shareText);
}
void HalvornSDK::shareAttribution(const std::string& serverId, const std::string& roleId) {
  HalvornSDKImp::getInstance().shareAttribution(serverId, roleId);
}
void HalvornSDK::NativeShare(const std::string& path) { HalvornSDKImp::getInstance().NativeShare(path); }
void HalvornSDK::callSDKShare(const std::string& imgUrl) { HalvornSDKImp::getInstance().callSDKShare(imgUrl); }
void HalvornSDK::InitChatSDK(int32_t environmentType, const std::string& publicKey, const std::string& signKey) {
  HalvornSDKImp::getInstance().InitChatSDK(environmentType, publicKey, signKey);
}
void HalvornSDK::JumpToMoudle(const std::string& moudle) { HalvornSDKImp::getInstance().JumpToMoudle(moudle); }
void HalvornSDK::UpdateRoleInfo(const std::string& languageCode, const std::string& sdkAccountId,
                                const std::string& cpAccountId, const std::string& playerId,
                                const std::string& serverId, const std::string& nickName, const std::string& headBase64,
                                const std::string& device_id) {
  HalvornSDKImp::getInstance().UpdateRoleInfo(languageCode, sdkAccountId, cpAccountId, playerId, serverId, nickName,
                                              headBase64, device_id);
}
void HalvornSDK::queryUnreadMessageNumber() { HalvornSDKImp::getInstance().queryUnreadMessageNumber(); }
// The margins run top, left, right, bottom, not the left, top, right, bottom order common on
// Android. In showForum(10, 0, 0, 20, url) the 10 is the top margin and the 20 the bottom one.
void HalvornSDK::showForum(int32_t topMargin, int32_t marginLeft, int32_t marginRight, int32_t marginBottom,
                           const std::string& url) {
  HalvornSDKImp::getInstance().showForum(topMargin, marginLeft, marginRight, marginBottom, url);
}
void HalvornSDK::closeForum() { HalvornSDKImp::getInstance().closeForum(); }
void HalvornSDK::openQuesitonWeb() { HalvornSDKImp::getInstance().openQuesitonWeb(); }
void HalvornSDK::loadQuestionData(const std::string& queJson) {
  HalvornSDKImp::getInstance().loadQuestionData(queJson);
}
void HalvornSDK::jumpWeb(const std::string& jumpInfo) { HalvornSDKImp::getInstance().jumpWeb(jumpInfo); }
void HalvornSDK::JumpStore(const std::string& packageName) { HalvornSDKImp::getInstance().JumpStore(packageName); }
std::string HalvornSDK::getOpenAppUrl() { return HalvornSDKImp::getInstance().getOpenAppUrl(); }
void HalvornSDK::uploadFile(const std::string& filePath) { HalvornSDKImp::getInstance().uploadFile(filePath); }
void HalvornSDK::QRCodeScan(int32_t app_id, const std::string& role_id, const std::string& role_name) {
  HalvornSDKImp::getInstance().QRCodeScan(app_id, role_id, role_name);
}
void HalvornSDK::networkDiagnostics(const std::string& url) { HalvornSDKImp::getInstance().networkDiagnostics(url); }
// From here to SDKVersion the getters return a std::string by value, so the caller owns its copy.
// Nothing is cached in this layer: a second call goes down again.
std::string HalvornSDK::getDeviceId() { return HalvornSDKImp::getInstance().getDeviceId(); }
std::string HalvornSDK::getAdId() { return HalvornSDKImp::getInstance().getAdId(); }
std::string HalvornSDK::getDeviceManuf() { return HalvornSDKImp::getInstance().getDeviceManuf(); }
std::string HalvornSDK::getDeviceModel() { return HalvornSDKImp::getInstance().getDeviceModel(); }
std::string HalvornSDK::getDeviceLanguage() { return HalvornSDKImp::getInstance().getDeviceLanguage(); }
std::string HalvornSDK::SDKVersion() { return HalvornSDKImp::getInstance().SDKVersion(); }
bool HalvornSDK::IsEmulator() { return HalvornSDKImp::getInstance().IsEmulator(); }
bool HalvornSDK::isWindowPlatform() { return HalvornSDKImp::getInstance().isWindowPlatform(); }
bool HalvornSDK::copyData(const std::string& content) { return HalvornSDKImp::getInstance().copyData(content); }
void HalvornSDK::showToast(const std::string& msg) { HalvornSDKImp::getInstance().showToast(msg); }
void HalvornSDK::requestPermission(const std::string& permission, int32_t requestcode) {
  HalvornSDKImp::getInstance().requestPermission(permission, requestcode);
}
void HalvornSDK::showAlbumPermissonDialog() { HalvornSDKImp::getInstance().showAlbumPermissonDialog(); }

}  // namespace halvornsdk
