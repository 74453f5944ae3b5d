/*
 * Checks that the HalvornSDK wrapper turns its operations into the right Java calls, hands results
 * back and lets native answers reach a listener. A scripted SDK takes the Java side's place and
 * records method names and arguments, so a test calls the wrapper and then compares the record.
 * Operations without a Java call must leave that record empty. The ASTC and device rating tests
 * work on static graphics and system values instead, which they set and then put back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "sdk/CheckDeviceLevelUtil.h"
#include "sdk/HalvornSDK.h"
#include "sdk/HalvornSDKImp.h"
#include "sdk/HalvornSDKListener.h"
#include "sdk/HalvornSupportAndroid.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Android::JavaArgs;
using Android::JavaValue;

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class HalvornSDKTest : public test::SdkFixture {};

// One case of the forwarding table: call runs an operation on the wrapper, and method and args are
// what the scripted SDK must have recorded afterwards.
struct Row {
  // Only labels the case in a failure message and is compared with nothing, so "setDebug true" and
  // "setDebug false" can be two cases of one operation.
  const char* operation;
  // Receives the wrapper when the loop runs it, so building the table makes no SDK call.
  std::function<void(HalvornSDK&)> call;
  // The Java name often differs from the operation's: login goes out as requestLogin and openDMA
  // as openMDA. It is matched exactly, odd spellings such as requestPermisson included.
  const char* method;
  // Order, count and type all matter. The values are variants, so an int32_t 10 does not equal a
  // double 10.0 or the text "10".
  JavaArgs args;
};

// Every forwarding operation: the Java method and arguments, in order, that the SDK receives.
TEST_F(HalvornSDKTest, EachOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
  // Most text arguments are the names of their parameters and neighbouring numbers differ, as in
  // showForum's 10, 11, 12, 13, so two swapped arguments cannot pass unnoticed. Texts are built as
  // std::string to select the text alternative of the variant. Two operations may share a Java
  // method and differ in their arguments: trackEvent sends three, trackEventMoreAttribute two. The
  // last rows repack their input: a flag goes as the text "1" for true or "2" for false, and
  // iptCoinsPay moves its first argument to the end, so g, o, s, r is sent as o, s, r, g.
  const Row rows[] = {
      {"setOperation", [](HalvornSDK& s) { s.setOperation("operation"); }, "requestABServer", {std::string("operation")}},
      {"setPackName", [](HalvornSDK& s) { s.setPackName("packName"); }, "setPackageName", {std::string("packName")}},
      {"setDeviceId", [](HalvornSDK& s) { s.setDeviceId("deviceId"); }, "setChatDeviceId", {std::string("deviceId")}},
      {"setProtocolState", [](HalvornSDK& s) { s.setProtocolState(true, false, true, false); }, "setProtocolState", {true, false, true, false}},
      {"openDMA", [](HalvornSDK& s) { s.openDMA("userProtocolUrl", "privateProtocolUrl", true); }, "openMDA", {std::string("userProtocolUrl"), std::string("privateProtocolUrl"), true}},
      {"needShowDMA", [](HalvornSDK& s) { s.needShowDMA(); }, "requestNeedShowDMA", {}},
      {"initDataSDK", [](HalvornSDK& s) { s.initDataSDK("baseUrl", "secretId", "appSecret", "aesKey", "distinctId"); }, "initDataSdk", {std::string("baseUrl"), std::string("secretId"), std::string("appSecret"), std::string("aesKey"), std::string("distinctId")}},
      {"GetDeviceLevel", [](HalvornSDK& s) { s.GetDeviceLevel(); }, "getDeviceLevel", {}},
      {"login", [](HalvornSDK& s) { s.login("channel"); }, "requestLogin", {std::string("channel")}},
      {"needShowLoginLoading", [](HalvornSDK& s) { s.needShowLoginLoading(true); }, "needShowLoginLoading", {true}},
      {"loginNewAccount", [](HalvornSDK& s) { s.loginNewAccount(); }, "requestLoginNewAccount", {}},
      {"enterGame", [](HalvornSDK& s) { s.enterGame("channel"); }, "enterGame", {std::string("channel")}},
      {"verifyAccount", [](HalvornSDK& s) { s.verifyAccount("channel"); }, "verifyAccount", {std::string("channel")}},
      {"deleteAccount", [](HalvornSDK& s) { s.deleteAccount(); }, "deleteAccount", {}},
      {"bind", [](HalvornSDK& s) { s.bind("channel"); }, "requestBind", {std::string("channel")}},
      {"unbind", [](HalvornSDK& s) { s.unbind("channel"); }, "requestUnBind", {std::string("channel")}},
      {"loadBindInfo", [](HalvornSDK& s) { s.loadBindInfo("account_id"); }, "requestBindInfo", {std::string("account_id")}},
      {"isBindFacebook", [](HalvornSDK& s) { s.isBindFacebook(); }, "requestIsBindFaceBook", {}},
      {"isBindGoogle", [](HalvornSDK& s) { s.isBindGoogle(); }, "requestIsBindGoogle", {}},
      {"isBindGPG", [](HalvornSDK& s) { s.isBindGPG(); }, "requestIsBindGPG", {}},
      {"isBindVK", [](HalvornSDK& s) { s.isBindVK(); }, "requestIsBindVK", {}},
      {"isBindThird", [](HalvornSDK& s) { s.isBindThird("channel"); }, "requestIsBind", {std::string("channel")}},
      {"StartAuthRealName", [](HalvornSDK& s) { s.StartAuthRealName("url"); }, "startAuthRealName", {std::string("url")}},
      {"userId", [](HalvornSDK& s) { s.userId(); }, "getUserId", {}},
      {"BindEmail", [](HalvornSDK& s) { s.BindEmail("account", "email", "password", "code"); }, "bindEmail", {std::string("account"), std::string("email"), std::string("password"), std::string("code")}},
      {"unBindEmail", [](HalvornSDK& s) { s.unBindEmail("auth_token"); }, "unBindEmail", {std::string("auth_token")}},
      {"getEmailCode", [](HalvornSDK& s) { s.getEmailCode("email", "language"); }, "getEmailCode", {std::string("email"), std::string("language")}},
      {"verifyEmailCode", [](HalvornSDK& s) { s.verifyEmailCode("email", "code"); }, "verifyEmailCode", {std::string("email"), std::string("code")}},
      {"checkBindEmailStatus", [](HalvornSDK& s) { s.checkBindEmailStatus("account_id"); }, "checkBindEmailStatus", {std::string("account_id")}},
      {"checkBindAccountStatus", [](HalvornSDK& s) { s.checkBindAccountStatus("email"); }, "checkBindAccountStatus", {std::string("email")}},
      {"loginByEmail", [](HalvornSDK& s) { s.loginByEmail("email", "password"); }, "requestEmailLogin", {std::string("email"), std::string("password")}},
      {"updatePwdbyEmail", [](HalvornSDK& s) { s.updatePwdbyEmail("auth_token", "password"); }, "requestUpdatePwd", {std::string("auth_token"), std::string("password")}},
      {"pay", [](HalvornSDK& s) { s.pay("goodsId", "cpOrderId", "serverId", "roleId"); }, "requestPay", {std::string("goodsId"), std::string("cpOrderId"), std::string("serverId"), std::string("roleId")}},
      {"Hwpay", [](HalvornSDK& s) { s.Hwpay("goodsId", "cpOrderId", "serverId", "roleId"); }, "requestHwPay", {std::string("goodsId"), std::string("cpOrderId"), std::string("serverId"), std::string("roleId")}},
      {"BazaarPay", [](HalvornSDK& s) { s.BazaarPay("goodsId", "cpOrderId", "serverId", "roleId"); }, "requestBaZaarPay", {std::string("goodsId"), std::string("cpOrderId"), std::string("serverId"), std::string("roleId")}},
      {"CoinsPay", [](HalvornSDK& s) { s.CoinsPay("serverid", "roleid", "cp_product_id", "cp_order_id"); }, "coinsPay", {std::string("serverid"), std::string("roleid"), std::string("cp_product_id"), std::string("cp_order_id")}},
      {"BlueStackPay", [](HalvornSDK& s) { s.BlueStackPay("cp_product_id", "cp_order_id", "server_id", "role_id"); }, "requestBlueStackPay", {std::string("cp_product_id"), std::string("cp_order_id"), std::string("server_id"), std::string("role_id")}},
      {"FlxPay", [](HalvornSDK& s) { s.FlxPay("goodId", "server_id", "role_id", "cp_order_id", "cp_product_id", "currencyCode", 2.5); }, "flxPay", {std::string("goodId"), std::string("server_id"), std::string("role_id"), std::string("cp_order_id"), std::string("cp_product_id"), std::string("currencyCode"), 2.5}},
      {"VerifyFlexionOrder", [](HalvornSDK& s) { s.VerifyFlexionOrder("parms"); }, "verifyflexionOrder", {std::string("parms")}},
      {"LaunchHalvPay", [](HalvornSDK& s) { s.LaunchHalvPay("payParams"); }, "launchHalvPay", {std::string("payParams")}},
      {"openSubsCenter", [](HalvornSDK& s) { s.openSubsCenter("goodid"); }, "openSubsCenter", {std::string("goodid")}},
      {"loadAllSkuDetails", [](HalvornSDK& s) { s.loadAllSkuDetails("ids"); }, "requestSkuDetails", {std::string("ids")}},
      {"loadAllHwSkuInfos", [](HalvornSDK& s) { s.loadAllHwSkuInfos("ids"); }, "requestHwSkuDetails", {std::string("ids")}},
      {"loadSubscribeDetail", [](HalvornSDK& s) { s.loadSubscribeDetail("ids"); }, "requestSubsDetails", {std::string("ids")}},
      {"loadHwSubscribeDetail", [](HalvornSDK& s) { s.loadHwSubscribeDetail("ids"); }, "requestHwSubsDetails", {std::string("ids")}},
      {"LoadCoinsSkuDetails", [](HalvornSDK& s) { s.LoadCoinsSkuDetails("skus"); }, "requestCoinsSkuDetails", {std::string("skus")}},
      {"LoadBlueStackSkuDetails", [](HalvornSDK& s) { s.LoadBlueStackSkuDetails("goodIds"); }, "loadBlueStackSkuDetails", {std::string("goodIds")}},
      {"LoadProductDetailFx", [](HalvornSDK& s) { s.LoadProductDetailFx("pids"); }, "loadFlxProductDetail", {std::string("pids")}},
      {"initAdSDK", [](HalvornSDK& s) { s.initAdSDK(); }, "requestInitAdSDK", {}},
      {"InitAdNetwork", [](HalvornSDK& s) { s.InitAdNetwork("gameId", false, true); }, "initAdNetwork", {std::string("gameId"), false, true}},
      {"showAd", [](HalvornSDK& s) { s.showAd("adunitID"); }, "showAd", {std::string("adunitID")}},
      {"isReady", [](HalvornSDK& s) { s.isReady("adunitID"); }, "isReady", {std::string("adunitID")}},
      {"trackEvent", [](HalvornSDK& s) { s.trackEvent("eventName", "eventKey", "eventValue"); }, "trackEvent", {std::string("eventName"), std::string("eventKey"), std::string("eventValue")}},
      {"trackEventMoreAttribute", [](HalvornSDK& s) { s.trackEventMoreAttribute("eventName", "eventInfo"); }, "trackEvent", {std::string("eventName"), std::string("eventInfo")}},
      {"firebaseEvent", [](HalvornSDK& s) { s.firebaseEvent("eventName", "key", "values"); }, "requestFireBaseEvent", {std::string("eventName"), std::string("key"), std::string("values")}},
      {"firebaseEventMoreAttribute", [](HalvornSDK& s) { s.firebaseEventMoreAttribute("eventName", "jsonValues"); }, "requestFireBaseEvent", {std::string("eventName"), std::string("jsonValues")}},
      {"trackTTEvent", [](HalvornSDK& s) { s.trackTTEvent("eventName", "eventParams"); }, "halvTrackTTEvent", {std::string("eventName"), std::string("eventParams")}},
      {"AdJustEvent", [](HalvornSDK& s) { s.AdJustEvent("eventToken", "eventParams"); }, "adjustEvent", {std::string("eventToken"), std::string("eventParams")}},
      {"AdJustPurchase", [](HalvornSDK& s) { s.AdJustPurchase("eventToken", "eventParams", 2.5, "currencyCode", "orderId"); }, "ajPurchase", {std::string("eventToken"), std::string("eventParams"), 2.5, std::string("currencyCode"), std::string("orderId")}},
      {"reportEventData", [](HalvornSDK& s) { s.reportEventData("eventName", "eventValue"); }, "reportEventData", {std::string("eventName"), std::string("eventValue")}},
      {"getFireBaseToken", [](HalvornSDK& s) { s.getFireBaseToken(); }, "getFireBaseToken", {}},
      {"getAppsflyerID", [](HalvornSDK& s) { s.getAppsflyerID(); }, "getAppsFlyerId", {}},
      {"share", [](HalvornSDK& s) { s.share(10, "serverId", "roleId"); }, "share", {int32_t{10}, std::string("serverId"), std::string("roleId")}},
      {"Share", [](HalvornSDK& s) { s.Share("shareChannels", 11, "sharePath", "shareText"); }, "share", {std::string("shareChannels"), int32_t{11}, std::string("sharePath"), std::string("shareText")}},
      {"shareAttribution", [](HalvornSDK& s) { s.shareAttribution("serverId", "roleId"); }, "uploadShareParams", {std::string("serverId"), std::string("roleId")}},
      {"NativeShare", [](HalvornSDK& s) { s.NativeShare("path"); }, "sharePic", {std::string("path")}},
      {"callSDKShare", [](HalvornSDK& s) { s.callSDKShare("imgUrl"); }, "requestCallSDKShare", {std::string("imgUrl")}},
      {"InitChatSDK", [](HalvornSDK& s) { s.InitChatSDK(10, "publicKey", "signKey"); }, "initConfig", {int32_t{10}, std::string("publicKey"), std::string("signKey")}},
      {"JumpToMoudle", [](HalvornSDK& s) { s.JumpToMoudle("moudle"); }, "jumpToEntry", {std::string("moudle")}},
      {"UpdateRoleInfo", [](HalvornSDK& s) { s.UpdateRoleInfo("languageCode", "sdkAccountId", "cpAccountId", "playerId", "serverId", "nickName", "headBase64", "device_id"); }, "updateUserInfo", {std::string("languageCode"), std::string("sdkAccountId"), std::string("cpAccountId"), std::string("playerId"), std::string("serverId"), std::string("nickName"), std::string("headBase64"), std::string("device_id")}},
      {"queryUnreadMessageNumber", [](HalvornSDK& s) { s.queryUnreadMessageNumber(); }, "queryUnreadMessageNumber", {}},
      {"showForum", [](HalvornSDK& s) { s.showForum(10, 11, 12, 13, "url"); }, "showCommunity", {int32_t{10}, int32_t{11}, int32_t{12}, int32_t{13}, std::string("url")}},
      {"closeForum", [](HalvornSDK& s) { s.closeForum(); }, "dismissCommunity", {}},
      {"openQuesitonWeb", [](HalvornSDK& s) { s.openQuesitonWeb(); }, "requestOpenWebView", {}},
      {"loadQuestionData", [](HalvornSDK& s) { s.loadQuestionData("queJson"); }, "loadQuestionData", {std::string("queJson")}},
      {"jumpWeb", [](HalvornSDK& s) { s.jumpWeb("jumpInfo"); }, "jumpWeb", {std::string("jumpInfo")}},
      {"JumpStore", [](HalvornSDK& s) { s.JumpStore("packageName"); }, "jumpGooglePlayStore", {std::string("packageName")}},
      {"getOpenAppUrl", [](HalvornSDK& s) { s.getOpenAppUrl(); }, "getOpenByUrl", {}},
      {"uploadFile", [](HalvornSDK& s) { s.uploadFile("filePath"); }, "uploadFile", {std::string("filePath")}},
      {"QRCodeScan", [](HalvornSDK& s) { s.QRCodeScan(10, "role_id", "role_name"); }, "qrCodeScan", {int32_t{10}, std::string("role_id"), std::string("role_name")}},
      {"networkDiagnostics", [](HalvornSDK& s) { s.networkDiagnostics("url"); }, "networkdiagnostics", {std::string("url")}},
      {"getDeviceId", [](HalvornSDK& s) { s.getDeviceId(); }, "getDeviceID", {}},
      {"getAdId", [](HalvornSDK& s) { s.getAdId(); }, "getAdId", {}},
      {"getDeviceManuf", [](HalvornSDK& s) { s.getDeviceManuf(); }, "requestDeviceManuf", {}},
      {"getDeviceModel", [](HalvornSDK& s) { s.getDeviceModel(); }, "requestDeviceModel", {}},
      {"getDeviceLanguage", [](HalvornSDK& s) { s.getDeviceLanguage(); }, "requestDeviceLanguage", {}},
      {"SDKVersion", [](HalvornSDK& s) { s.SDKVersion(); }, "getSDKVersion", {}},
      {"IsEmulator", [](HalvornSDK& s) { s.IsEmulator(); }, "checkEmulator", {}},
      {"isWindowPlatform", [](HalvornSDK& s) { s.isWindowPlatform(); }, "isWindowsPlatForm", {}},
      {"copyData", [](HalvornSDK& s) { s.copyData("content"); }, "copy", {std::string("content")}},
      {"showToast", [](HalvornSDK& s) { s.showToast("msg"); }, "showMsg", {std::string("msg")}},
      {"requestPermission", [](HalvornSDK& s) { s.requestPermission("permission", 11); }, "requestPermisson", {std::string("permission"), int32_t{11}}},
      {"showAlbumPermissonDialog", [](HalvornSDK& s) { s.showAlbumPermissonDialog(); }, "showPermissonDialog", {}},
      // The operations with their own packing.
      {"setDebug true", [](HalvornSDK& s) { s.setDebug(true); }, "requestDebug", {std::string("1")}},
      {"setDebug false", [](HalvornSDK& s) { s.setDebug(false); }, "requestDebug", {std::string("2")}},
      {"selectPic", [](HalvornSDK& s) { s.selectPic(true); }, "selectImage", {std::string("1")}},
      {"selectCustomPic", [](HalvornSDK& s) { s.selectCustomPic(false, 200, 300); }, "selectCustomImage",
       {std::string("2"), int32_t{200}, int32_t{300}}},
      {"iptCoinsPay", [](HalvornSDK& s) { s.iptCoinsPay("g", "o", "s", "r"); }, "iptCoinsPay",
       {std::string("o"), std::string("s"), std::string("r"), std::string("g")}},
      {"checkDeviceSupportASTC", [](HalvornSDK& s) { s.checkDeviceSupportASTC(); }, "supportASTC", {true}},
  };
  for (const Row& r : rows) {
    // The rows share the same assertion lines, so without this label a failure would not tell
    // which operation broke.
    SCOPED_TRACE(r.operation);
    // Drops the previous row's call; otherwise the count below would be two from the second row
    // on.
    sdk->ClearCalls();
    r.call(HalvornSDK::getInstance());
    // One operation must make one call, no more. This is an assertion because the next lines read
    // element 0, and a failure here ends the table at that row.
    ASSERT_EQ(sdk->Calls().size(), 1u);
    EXPECT_EQ(sdk->Calls()[0].method, r.method);
    // Compares the whole list at once, so a missing or an extra argument fails as well.
    EXPECT_EQ(sdk->Calls()[0].args, r.args);
  }
}

TEST_F(HalvornSDKTest, InitMakesThreeCallsInOrder) {
  // The arguments are spread over several calls: "formal" goes to requestABServer, while "10",
  // "gp" and true go together to requestInit.
  HalvornSDK::getInstance().init("10", "gp", "formal", "", true);
  const auto& calls = sdk->Calls();
  // Guards the three indexes below, and also fails if init starts to make a further call.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "requestCountryCode");
  EXPECT_EQ(calls[0].args, (JavaArgs{std::string("")}));
  // The same Java method that setOperation uses in the table above. It must be called before
  // requestInit.
  EXPECT_EQ(calls[1].method, "requestABServer");
  EXPECT_EQ(calls[1].args, (JavaArgs{std::string("formal")}));
  // Comes last, after the country code and server calls. The flag travels as a real boolean here,
  // not as the "1" or "2" text that setDebug sends.
  EXPECT_EQ(calls[2].method, "requestInit");
  EXPECT_EQ(calls[2].args, (JavaArgs{std::string("10"), std::string("gp"), true}));
}

TEST_F(HalvornSDKTest, ResultsComeFromTheJavaSideAtOnce) {
  // Results are scripted under the Java method's name, not the wrapper's: isBindFacebook is
  // answered by requestIsBindFaceBook.
  sdk->SetResult("requestIsBindFaceBook", true);
  sdk->SetResult("getUserId", std::string("u-7"));
  auto& s = HalvornSDK::getInstance();
  // No frame is stepped in this test, so these values can only be direct return values, unlike the
  // login answer that the listener test waits for.
  EXPECT_TRUE(s.isBindFacebook());
  // This test sets no result for the Google query, so false also shows that the Facebook result is
  // not applied to it.
  EXPECT_FALSE(s.isBindGoogle());
  EXPECT_EQ(s.userId(), "u-7");
  // Not set here either; it is the id that the scripted SDK gives by default, the same one the
  // event tests expect.
  EXPECT_EQ(s.getDeviceId(), "scripted-device-0001");
}

TEST_F(HalvornSDKTest, OperationsWithoutAJavaCall) {
  auto& s = HalvornSDK::getInstance();
  // An empty JSON object rather than an empty text, so a caller that parses the result still gets
  // valid JSON.
  EXPECT_EQ(s.GetSafeInsets(), "{}");
  EXPECT_EQ(s.SDKGetCountry(), "");
  // False tells the caller that the link was not opened. The record checked below shows that the
  // Java side was not asked.
  EXPECT_FALSE(s.openURL("https://example.invalid"));
  EXPECT_FALSE(s.isInstallApp("x://"));
  // These three give nothing to compare, so their test is the empty record below.
  s.requestIDFA();
  s.GetStorefrontInfo();
  s.saveScoreToGameCenter("id", 3);
  // An empty key and an absent key both give nullopt without asking Java, whereas the real key "k"
  // further down does reach it.
  EXPECT_EQ(HalvornSupportAndroid::getInstance().getConfigValue(std::string("")), std::nullopt);
  EXPECT_EQ(HalvornSupportAndroid::getInstance().getConfigValue(std::nullopt), std::nullopt);
  // Has to stand before the getConfigValue and exit calls that follow, since those do reach Java
  // and would fill the record.
  EXPECT_TRUE(sdk->Calls().empty());
  sdk->SetResult("getConfigValue", std::string("v"));
  // The scripted text comes back inside an optional, so a caller can tell a found value from no
  // value.
  EXPECT_EQ(HalvornSupportAndroid::getInstance().getConfigValue(std::string("k")), std::optional<std::string>("v"));
  // Called on HalvornSDKImp itself. The count shows that requestExit is sent once.
  HalvornSDKImp::getInstance().exit();
  EXPECT_EQ(CallsTo("requestExit").size(), 1u);
}

TEST_F(HalvornSDKTest, AstcNeedsAllSixBlockSizes) {
  // Replaces the format query with one that refuses a single format, so five of the six block
  // sizes are supported. That must not count as ASTC support.
  GraphicsDeviceInfo::SupportsTextureFormat = [](int f) { return f != 53; };  // no 12x12
  EXPECT_FALSE(HalvornSDK::getInstance().ISSupportASTC());
  // Works out the support itself and passes the answer to Java, so the same refusal has to arrive
  // there as false. The table above expects true for this call when no query is installed.
  HalvornSDK::getInstance().checkDeviceSupportASTC();
  EXPECT_EQ(CallsTo("supportASTC"), std::vector<std::string>{"false"});
  // Accepts nothing but the six formats 48 to 53, which shows that the check asks for no format
  // outside that range.
  GraphicsDeviceInfo::SupportsTextureFormat = [](int f) { return f >= 48 && f <= 53; };
  EXPECT_TRUE(HalvornSDK::getInstance().ISSupportASTC());
  // The query is static and would leak into later tests. Emptying it brings back the state in
  // which the forwarding table expects true.
  GraphicsDeviceInfo::SupportsTextureFormat = nullptr;
}

// A component that stores what it is told, so that a test can see both whether and when an answer
// arrived.
class Listener : public HalvornSDKListener {
 public:
  // Answers in order of arrival. It is public because the test reads it from outside.
  std::vector<std::string> got;
  // Answers come through this one function as JSON text, with the kind of event given inside the
  // text by "event_name".
  void HalvNativeBack(const std::string& result) override { got.push_back(result); }
};

TEST_F(HalvornSDKTest, SetListenerNamesTheObjectThatAnswersReach) {
  // A null listener is refused with a log line. The empty record below shows that no object name
  // is sent to Java for it.
  HalvornSDK::getInstance().setListener(nullptr);
  EXPECT_TRUE(log.Contains("set HalvornSDKListener error, listener is null"));
  EXPECT_TRUE(sdk->Calls().empty());
  // Answers are addressed by scene object name, so the listener needs an object, and the name
  // given here is the one that has to reach Java.
  auto go = Engine::GameObject::Create("SDKListener");
  // The component must sit on a scene object before setListener, because the name that is sent is
  // read from that object.
  auto listener = go->AddComponent<Listener>();
  HalvornSDK::getInstance().setListener(listener.Get());
  // The name is that of the scene object, not of the Listener class.
  EXPECT_EQ(CallsTo("setListenerObjectName"), std::vector<std::string>{"SDKListener"});
  // No policy or result is set for the login, so the scripted SDK answers with its default, a
  // successful login.
  HalvornSDK::getInstance().login(HalvornSDK::GOOGLE);
  // The answer is not delivered inside the login call. Code that calls login must therefore not
  // expect its listener to have run when the call returns.
  EXPECT_TRUE(listener->got.empty());
  // One step of a thirtieth of a second is enough to deliver the waiting answer.
  driver.Step(1.0 / 30);
  // Exactly one answer is expected, and the assertion guards the index below.
  ASSERT_EQ(listener->got.size(), 1u);
  // Looks for the event name alone, so other members of the answer may change without breaking
  // this test.
  EXPECT_NE(listener->got[0].find("\"event_name\":\"onHalvLoginSuccess\""), std::string::npos);
}

TEST_F(HalvornSDKTest, DeviceRating) {
  // The first two rows have plenty of memory but are Low because of the vendor id and of having 4
  // cores. High needs both memory figures: it appears once, with 8192 for graphics and 8000 for
  // the system. From that row, lowering just the graphics memory to 1024 gives Low, and lowering
  // just the system memory gives Mid at 4000 and Low at 3000. The weaker figure therefore decides,
  // and 4000 itself still counts as Mid.
  struct Case {
    int vendor, cores, gpu, ram;
    DeviceLevel level;
  } cases[] = {
      {0x8086, 8, 8192, 16000, DeviceLevel::Low}, {0, 4, 8192, 16000, DeviceLevel::Low},
      {0, 8, 4096, 6000, DeviceLevel::Mid},       {0, 8, 8192, 8000, DeviceLevel::High},
      {0, 8, 1024, 8000, DeviceLevel::Low},       {0, 8, 8192, 4000, DeviceLevel::Mid},
      {0, 8, 8192, 3000, DeviceLevel::Low},       {0, 8, 2000, 3999, DeviceLevel::Low},
  };
  // Read before the loop overwrites them. They are static, so later tests in the same program
  // would otherwise see the last row's machine.
  const int cores = Engine::SystemInfo::processorCount, ram = Engine::SystemInfo::systemMemorySize;
  for (const auto& c : cases) {
    // All four inputs are set for each row, so no row depends on what the one before it left
    // behind.
    GraphicsDeviceInfo::graphicsDeviceVendorID = c.vendor;
    Engine::SystemInfo::processorCount = c.cores;
    GraphicsDeviceInfo::graphicsMemorySize = c.gpu;
    Engine::SystemInfo::systemMemorySize = c.ram;
    // The rows have no label, so the message prints cores, graphics memory and system memory to
    // identify the one that failed.
    EXPECT_EQ(CheckDeviceLevelUtil::GetDevicePerformanceLevel(), c.level) << c.cores << " " << c.gpu << " " << c.ram;
  }
  // The graphics values go back to fixed numbers, the system values to those saved above. The loop
  // uses EXPECT, which does not end the test, so this is reached even when a row fails; an ASSERT
  // there would skip it.
  GraphicsDeviceInfo::graphicsDeviceVendorID = 0;
  GraphicsDeviceInfo::graphicsMemorySize = 2048;
  Engine::SystemInfo::processorCount = cores;
  Engine::SystemInfo::systemMemorySize = ram;
}

}  // namespace
}  // namespace halvornsdk
