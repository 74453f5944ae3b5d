/*
 * Plays the Java side of a native SDK in memory: it checks each activity call against a method
 * table, records it, returns a scripted or default result and, for some methods, queues a JSON
 * answer. Queued answers wait in a list sorted by frame until a component on a persistent game
 * object delivers them from its Update, so an answer never arrives inside the call that asked for
 * it. Policies, results and exceptions set per method steer what happens. Objects are known by ids
 * in one shared live list, and calls on system classes or notification actions go on to two helper
 * members that use the same ids.
 */
#include "platform/android/ScriptedNativeSdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/android/NativeMessage.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Android {

namespace {

// A row is identified by name and arity together, as "trackEvent" has one row with 2 arguments and
// one with 3. The kind must equal the one the caller asks for, or Call throws.
struct Method {
  const char* name;
  int arity;
  JavaKind kind;
};

// The activity's methods as the native SDK offers them (some names with two arities).
constexpr Method kMethods[] = {
    {"adjustEvent", 2, JavaKind::Void},
    {"ajPurchase", 5, JavaKind::Void},
    {"bindEmail", 4, JavaKind::Void},
    {"checkBindAccountStatus", 1, JavaKind::Void},
    {"checkBindEmailStatus", 1, JavaKind::Void},
    {"checkEmulator", 0, JavaKind::Boolean},
    {"coinsPay", 4, JavaKind::Void},
    {"copy", 1, JavaKind::Boolean},
    {"deleteAccount", 0, JavaKind::Void},
    {"dismissCommunity", 0, JavaKind::Void},
    {"doLogin", 1, JavaKind::Void},
    {"enterGame", 1, JavaKind::Void},
    {"flxPay", 7, JavaKind::Void},
    {"getAdId", 0, JavaKind::String},
    {"getAppsFlyerId", 0, JavaKind::String},
    {"getConfigValue", 1, JavaKind::String},
    {"getDeviceID", 0, JavaKind::String},
    {"getDeviceLevel", 0, JavaKind::Void},
    {"getEmailCode", 2, JavaKind::Void},
    {"getFireBaseToken", 0, JavaKind::Void},
    {"getOpenByUrl", 0, JavaKind::String},
    {"getSDKVersion", 0, JavaKind::String},
    {"getUserId", 0, JavaKind::String},
    {"halvTrackTTEvent", 2, JavaKind::Void},
    {"initAdNetwork", 3, JavaKind::Void},
    {"initConfig", 3, JavaKind::Void},
    {"initDataSdk", 5, JavaKind::Void},
    {"iptCoinsPay", 4, JavaKind::Void},
    {"isReady", 1, JavaKind::Boolean},
    {"isWindowsPlatForm", 0, JavaKind::Boolean},
    {"jumpGooglePlayStore", 1, JavaKind::Void},
    {"jumpToEntry", 1, JavaKind::Void},
    {"jumpWeb", 1, JavaKind::Void},
    {"launchHalvPay", 1, JavaKind::Void},
    {"loadBlueStackSkuDetails", 1, JavaKind::Void},
    {"loadFlxProductDetail", 1, JavaKind::Void},
    {"loadQuestionData", 1, JavaKind::Void},
    {"needShowLoginLoading", 1, JavaKind::Void},
    {"networkdiagnostics", 1, JavaKind::Void},
    {"openMDA", 3, JavaKind::Void},
    {"openSubsCenter", 1, JavaKind::Void},
    {"qrCodeScan", 3, JavaKind::Void},
    {"queryUnreadMessageNumber", 0, JavaKind::Void},
    {"reportEventData", 2, JavaKind::Void},
    {"requestABServer", 1, JavaKind::Void},
    {"requestBaZaarPay", 4, JavaKind::Void},
    {"requestBind", 1, JavaKind::Void},
    {"requestBindInfo", 1, JavaKind::Void},
    {"requestBlueStackPay", 4, JavaKind::Void},
    {"requestCallSDKShare", 1, JavaKind::Void},
    {"requestCoinsSkuDetails", 1, JavaKind::Void},
    {"requestCountryCode", 1, JavaKind::Void},
    {"requestDebug", 1, JavaKind::Void},
    {"requestDeviceLanguage", 0, JavaKind::String},
    {"requestDeviceManuf", 0, JavaKind::String},
    {"requestDeviceModel", 0, JavaKind::String},
    {"requestEmailLogin", 2, JavaKind::Void},
    {"requestExit", 0, JavaKind::Void},
    {"requestFireBaseEvent", 2, JavaKind::Void},
    {"requestFireBaseEvent", 3, JavaKind::Void},
    {"requestHwPay", 4, JavaKind::Void},
    {"requestHwSkuDetails", 1, JavaKind::Void},
    {"requestHwSubsDetails", 1, JavaKind::Void},
    {"requestInit", 3, JavaKind::Void},
    {"requestInitAdSDK", 0, JavaKind::Void},
    {"requestIsBind", 1, JavaKind::Boolean},
    {"requestIsBindFaceBook", 0, JavaKind::Boolean},
    {"requestIsBindGPG", 0, JavaKind::Boolean},
    {"requestIsBindGoogle", 0, JavaKind::Boolean},
    {"requestIsBindVK", 0, JavaKind::Boolean},
    {"requestLogin", 1, JavaKind::Void},
    {"requestLoginNewAccount", 0, JavaKind::Void},
    {"requestNeedShowDMA", 0, JavaKind::Void},
    {"requestOpenWebView", 0, JavaKind::Void},
    {"requestPay", 4, JavaKind::Void},
    {"requestPermisson", 2, JavaKind::Void},
    {"requestSkuDetails", 1, JavaKind::Void},
    {"requestSubsDetails", 1, JavaKind::Void},
    {"requestUnBind", 1, JavaKind::Void},
    {"requestUpdatePwd", 2, JavaKind::Void},
    {"selectCustomImage", 3, JavaKind::Void},
    {"selectImage", 1, JavaKind::Void},
    {"setChatDeviceId", 1, JavaKind::Void},
    {"setListenerObjectName", 1, JavaKind::Void},
    {"setPackageName", 1, JavaKind::Void},
    {"setProtocolState", 4, JavaKind::Void},
    {"share", 3, JavaKind::Void},
    {"share", 4, JavaKind::Void},
    {"sharePic", 1, JavaKind::Void},
    {"showAd", 1, JavaKind::Void},
    {"showCommunity", 5, JavaKind::Void},
    {"showMsg", 1, JavaKind::Void},
    {"showPermissonDialog", 0, JavaKind::Void},
    {"startAuthRealName", 1, JavaKind::Void},
    {"supportASTC", 1, JavaKind::Void},
    {"trackEvent", 2, JavaKind::Void},
    {"trackEvent", 3, JavaKind::Void},
    {"unBindEmail", 1, JavaKind::Void},
    {"updateUserInfo", 8, JavaKind::Void},
    {"uploadFile", 1, JavaKind::Void},
    {"uploadShareParams", 2, JavaKind::Void},
    {"verifyAccount", 1, JavaKind::Void},
    {"verifyEmailCode", 2, JavaKind::Void},
    {"verifyflexionOrder", 1, JavaKind::Void},
    {"customCatchedException", 1, JavaKind::Void},
    // Device, screen and system services.
    {"openAppStore", 0, JavaKind::Void},
    {"requestGM", 0, JavaKind::Void},
    {"canAccessGM", 0, JavaKind::Boolean},
    {"OnRequestNotchRects", 0, JavaKind::String},
    {"IsPermissionTypeGranted", 1, JavaKind::Boolean},
    {"OnRequestPermissionType", 1, JavaKind::Void},
    {"SetWindowDirectionPaddingPercent", 2, JavaKind::Void},
    {"SetWindowPaddingPercent", 4, JavaKind::Void},
    {"HaveFullScreenModeOption", 0, JavaKind::Boolean},
    {"IsFullScreenMode", 0, JavaKind::Boolean},
    {"SetFullScreenMode", 1, JavaKind::Boolean},
    {"isEmulator", 0, JavaKind::Boolean},
    {"GetGraphicsBackendConfig", 0, JavaKind::String},
    {"SetGraphicsBackendConfig", 1, JavaKind::Boolean},
    {"getResources", 0, JavaKind::Object},
    {"startActivity", 1, JavaKind::Void},
};

// The data has to be JSON text, since Answer parses it before it goes into the message. That is
// why the push token's entry carries its own quotes inside the raw string.
struct Events {
  const char* success;
  const char* failure;  // nullptr: failures answer with the success event and the failure code
  const char* cancel;   // nullptr: a cancel gives no answer
  const char* data;     // default "data" of a success
};

// Which requests the SDK answers, and with what.
const std::map<std::string, Events>& AnswerTable() {
  // A method without an entry here is still accepted and recorded, but queues no answer. The key
  // is the name alone, so two arities of one name would share an entry.
  static const std::map<std::string, Events> table = {
      {"requestInit", {"onInitSuccess", "onInitFailed", nullptr, "{}"}},
      {"requestLogin",
       {"onHalvLoginSuccess", "onHalvLoginFailed", "onHalvCancelLogin",
        R"({"account_id":"10001","token":"scripted-login-token"})"}},
      {"requestLoginNewAccount",
       {"onHalvLoginSuccess", "onHalvLoginFailed", "onHalvCancelLogin",
        R"({"account_id":"10002","token":"scripted-login-token"})"}},
      {"requestEmailLogin",
       {"onHalvLoginSuccess", "onHalvLoginFailed", "onHalvCancelLogin",
        R"({"account_id":"10003","token":"scripted-login-token"})"}},
      {"requestBind", {"onHalvBindSuccess", "onHalvBindFailed", "onHalvBindCancel", "{}"}},
      {"requestUnBind", {"unbindHalvSuccess", "unbindHalvFailed", "onHalvUnBindCancel", "{}"}},
      {"requestPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"requestHwPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"requestBaZaarPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"iptCoinsPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"coinsPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"requestBlueStackPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"flxPay", {"onHalvPaySuccess", "onHalvPayFailed", "onHalvPayCancel", "{}"}},
      {"launchHalvPay", {"onHalvCheckstandPaySuccess", "onHalvCheckstandPayFailed", nullptr, "{}"}},
      {"requestSkuDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"requestHwSkuDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"requestSubsDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"requestHwSubsDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"requestCoinsSkuDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"loadBlueStackSkuDetails", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"loadFlxProductDetail", {"onHalvSkuSuccess", "onHalvSkuFailed", nullptr, "[]"}},
      {"verifyflexionOrder", {"verifyResult", nullptr, nullptr, "{}"}},
      {"getFireBaseToken", {"fireBaseToken", nullptr, nullptr, R"("scripted-push-token")"}},
      {"initConfig", {"halvCustomerSdkInit", nullptr, nullptr, "{}"}},
      {"queryUnreadMessageNumber",
       {"halvUnReadMessage", nullptr, nullptr, R"({"badge":"0","cp_active_player_id":""})"}},
      {"requestBindInfo", {"loadBindInfo", nullptr, nullptr, "{}"}},
      {"loadQuestionData", {"loadQuestionDataForResult", nullptr, nullptr, "{}"}},
      {"getEmailCode", {"getEmailCode", nullptr, nullptr, "{}"}},
      {"verifyEmailCode", {"verifyEmailCode", nullptr, nullptr, "{}"}},
      {"checkBindEmailStatus", {"checkBindStatus", nullptr, nullptr, "{}"}},
      {"checkBindAccountStatus", {"checkBindAccountStatus", nullptr, nullptr, "{}"}},
      {"requestUpdatePwd", {"updatePwdResult", nullptr, nullptr, "{}"}},
      {"deleteAccount", {"deleteResult", nullptr, nullptr, "{}"}},
      {"networkdiagnostics", {"OnNetDiagnoFinished", nullptr, nullptr, "{}"}},
      {"initAdNetwork", {"halvAdNetworkInitResult", nullptr, nullptr, "{}"}},
      {"showAd", {"onRewardPlayStateChanged", nullptr, "onRewardPlayStateChanged", R"({"state":"play_success"})"}},
      {"uploadFile", {"uploadFileResult", nullptr, nullptr, "{}"}},
      {"selectImage", {"customHead", nullptr, nullptr, "{}"}},
      {"selectCustomImage", {"customHead", nullptr, nullptr, "{}"}},
      {"openMDA", {"dma_auth_result", nullptr, nullptr, "{}"}},
  };
  return table;
}

// Arguments that carry credentials, by method: shown as "***" in the SDK's log lines.
const std::map<std::string, std::set<size_t>>& SecretArgs() {
  // Positions count from 0. The hiding is by position, so a change in a method's argument order
  // has to be followed here, and a new method that carries credentials needs its own entry. Only
  // the log line uses this table; the recorded calls keep the full values.
  static const std::map<std::string, std::set<size_t>> secrets = {
      {"initDataSdk", {1, 2, 3}},
      {"bindEmail", {1, 2, 3}},
      {"requestEmailLogin", {0, 1}},
      {"requestUpdatePwd", {0, 1}},
      {"unBindEmail", {0}},
      {"initConfig", {1, 2}},
      {"getEmailCode", {0}},
      {"verifyEmailCode", {0, 1}},
      {"checkBindAccountStatus", {0}},
      {"launchHalvPay", {0}},
      {"requestPay", {1}},                  // e-mail, codes, payment data
      {"updateUserInfo", {1, 2, 3, 5, 6}},  // account and role data, avatar
  };
  return secrets;
}

// Payment requests: the argument holding the game's order id (-1: none), which a payment success
// echoes beside the store's own order id.
const std::map<std::string, int>& OrderArg() {
  // Positions count from 0, so the 3 of "coinsPay" is the last of its four arguments. Each must
  // stay below the method's arity, because Answer reads it with at(), which throws when out of
  // range.
  static const std::map<std::string, int> index = {
      {"requestPay", 1}, {"requestHwPay", 1},        {"requestBaZaarPay", 1}, {"iptCoinsPay", 1},
      {"coinsPay", 3},   {"requestBlueStackPay", 1}, {"flxPay", 3},           {"launchHalvPay", -1},
  };
  return index;
}

// The pointer goes into the static table, so it stays valid for the whole run. Null stands for an
// unknown name as well as for a known name with another number of arguments.
const Method* FindMethod(const std::string& name, int arity) {
  for (const Method& m : kMethods)
    if (name == m.name && m.arity == arity) return &m;
  return nullptr;
}

// Delivers the scripted SDK's due answers once per frame.
class ScriptedSdkPump : public Engine::Component {
 public:
  // Weak, so that the pump, which outlives scene changes, does not keep an SDK instance alive.
  std::weak_ptr<ScriptedNativeSdk> sdk;

 protected:
  void Update() override {
    // The locked pointer holds the SDK for the whole delivery, even if a callback drops the last
    // other reference. Once the SDK is gone, the update does nothing.
    if (auto s = sdk.lock()) s->DeliverDue();
  }
};

// One slot for the whole process, created on first use and shared by all SDK instances; EnsurePump
// decides which of them the pump serves.
Engine::Ref<ScriptedSdkPump>& PumpSlot() {
  static Engine::Ref<ScriptedSdkPump> pump;
  return pump;
}

}  // namespace

std::string ScriptedNativeSdk::LoggedArgs(const std::string& method, const JavaArgs& args) {
  auto secret = SecretArgs().find(method);
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hide = secret != SecretArgs().end() && secret->second.count(i);
    std::string text = hide ? std::string("***") : JavaValueText(args[i]);
    // Length is counted in bytes: a text of 64 is printed whole, while one of 100 becomes its
    // first 16 bytes followed by "...(100)".
    if (text.size() > 64) text = text.substr(0, 16) + "...(" + std::to_string(text.size()) + ")";
    s += (i ? ", " : "") + text;
  }
  return s;
}

std::string ScriptedNativeSdk::RecordedCall::ArgsText() const {
  std::string s;
  for (const JavaValue& a : args) s += (s.empty() ? "" : ", ") + JavaValueText(a);
  return s;
}

// The instance has to be owned by a shared_ptr, because Make and the other factories call
// shared_from_this, which throws on an object without such an owner.
std::shared_ptr<ScriptedNativeSdk> ScriptedNativeSdk::Shared() {
  static auto sdk = std::make_shared<ScriptedNativeSdk>();
  return sdk;
}

bool ScriptedNativeSdk::HasMethod(const std::string& method, int arity) { return FindMethod(method, arity) != nullptr; }

std::vector<std::string> ScriptedNativeSdk::MethodNames() {
  std::vector<std::string> names;
  // Names with two arities occur twice in the table, so each is added only when it is not yet in
  // the list.
  for (const Method& m : kMethods)
    if (std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Registers the id as live before the handle exists, since Call and GetField refuse ids that are
// not in live_. Ids only count up and Reset does not turn them back, so an old handle cannot come
// to mean a newer object.
JavaObjectRef ScriptedNativeSdk::Make(const std::string& className) {
  const int64_t id = nextId_++;
  live_[id] = className;
  return std::make_shared<const JavaHandle>(shared_from_this(), id, className);
}

JavaValue ScriptedNativeSdk::GetField(const JavaHandle& object, const std::string& field, JavaKind kind) {
  if (!live_.count(object.id())) throw JavaException("IllegalStateException: released Java object");
  if (object.className() == "android.app.Activity" && field == ScriptedDevice::kPlayerField && kind == JavaKind::Object)
    return Make(ScriptedDevice::kPlayerObjectClass);
  // The device helper has no ids of its own. Through this callback the objects it returns get an
  // id from the same counter and an entry in live_, so later calls on them pass the live check.
  return device_.GetField(object.id(), object.className(), field, kind, [this](const std::string& c) { return Make(c); });
}

JavaValue ScriptedNativeSdk::GetStatic(const std::string& className, const std::string& field, JavaKind kind) {
  if (className == ScriptedDevice::kVersionClass) return device_.GetStatic(className, field, kind);
  if (className != kPlayerClass || field != "currentActivity")
    throw JavaException("NoSuchFieldError: " + className + "." + field);
  if (kind != JavaKind::Object)
    throw JavaException("NoSuchFieldError: currentActivity is not a " + std::string(JavaKindName(kind)));
  // Each read of currentActivity gives a new handle with its own id. Nothing is stored per
  // activity, so all of these handles act alike.
  const int64_t id = nextId_++;
  live_[id] = "android.app.Activity";
  return std::make_shared<const JavaHandle>(shared_from_this(), id, "android.app.Activity");
}

JavaValue ScriptedNativeSdk::CallStatic(const std::string& className, const std::string& method, const JavaArgs& args,
                                        JavaKind kind) {
  if (className == ScriptedNotificationPlugin::kManagerClass) return notifications_.CallStatic(method, args, kind);
  if (className == ScriptedDevice::kUriClass)
    return device_.CallStatic(className, method, args, kind, [this](const std::string& c) { return Make(c); });
  throw JavaException("NoSuchMethodError: " + className + "." + method);
}

JavaObjectRef ScriptedNativeSdk::NewProxy(std::shared_ptr<AndroidJavaProxy> proxy) {
  if (!proxy) throw JavaException("NullPointerException: no proxy");
  // The interface name serves as the object's class name. It is read before the proxy is moved
  // into the map on the next line, where it stays until the handle's id is released; CallFetcher
  // looks it up there to invoke the callback.
  auto object = Make(proxy->interfaceName());
  proxies_[object->id()] = std::move(proxy);
  return object;
}

JavaObjectRef ScriptedNativeSdk::New(const std::string& className, const JavaArgs& args) {
  if (className == kAdIdFetcherClass && args.empty()) return Make(className);
  if (ScriptedDevice::Owns(className)) {
    // The object is made first because the device files its state under the id. If the device then
    // refuses the arguments, the throw leaves the caller without a handle.
    auto object = Make(className);
    if (!device_.New(object->id(), className, args))
      throw JavaException("NoClassDefFoundError: " + className + " with " + std::to_string(args.size()) + " arguments");
    return object;
  }
  if (className != ScriptedNotificationPlugin::kActionClass || !args.empty())
    throw JavaException("NoClassDefFoundError: " + className + " with " + std::to_string(args.size()) + " arguments");
  const int64_t id = nextId_++;
  live_[id] = className;
  notifications_.NewAction(id);
  return std::make_shared<const JavaHandle>(shared_from_this(), id, className);
}

// Sorts a call by the class of its object: notification actions, the advertising id fetcher and
// the system classes have their own handlers, and whatever remains is treated as a call on the
// activity. For the activity the order is signature check, record, log, scripted exception,
// special methods, then answer and result.
JavaValue ScriptedNativeSdk::Call(const JavaHandle& object, const std::string& method, const JavaArgs& args,
                                  JavaKind kind) {
  if (!live_.count(object.id())) throw JavaException("IllegalStateException: released Java object");
  if (object.className() == ScriptedNotificationPlugin::kActionClass)
    return notifications_.CallAction(object.id(), method, args, kind);
  if (object.className() == kAdIdFetcherClass) return CallFetcher(method, args, kind);
  if (ScriptedDevice::Owns(object.className())) {
    // Recorded under the class and method name together, for example
    // "android.content.Intent.setAction", and before the device checks the arguments, so a refused
    // call is in the record too. Activity calls are recorded by method name alone, and only once
    // their signature has matched.
    Record(object.className() + "." + method, args);
    return device_.Call(object.id(), object.className(), method, args, kind, [this](const std::string& c) { return Make(c); });
  }
  const Method* m = FindMethod(method, static_cast<int>(args.size()));
  if (!m)
    throw JavaException("NoSuchMethodError: " + object.className() + "." + method + " with " +
                        std::to_string(args.size()) + " arguments");
  if (m->kind != kind)
    throw JavaException("NoSuchMethodError: " + object.className() + "." + method + " returns " +
                        JavaKindName(m->kind) + ", not " + JavaKindName(kind));
  Record(method, args);
  Engine::EngineLog::LogDebug("[native sdk] received " + method + "(" + LoggedArgs(method, args) + ")");
  // Comes after the recording, so a call that is scripted to throw can still be found with
  // CallsTo, but before any answer is queued or state is changed.
  if (auto t = throws_.find(method); t != throws_.end()) throw JavaException(t->second);
  if (method == "getResources") return Make(ScriptedDevice::kResourcesClass);
  if (method == "startActivity") {
    device_.StartActivity(args);
    return {};
  }
  // Does not go through the answer table: the reply has another form and another receiver, which
  // Relay takes from constants and from the request itself.
  if (method == "doLogin") {
    Relay(args);
    return {};
  }
  if (method == "setListenerObjectName") {
    // An argument that is not a string leaves the present listener in place, while an empty string
    // removes it and so silences later answers.
    if (auto* name = std::get_if<std::string>(&args[0])) listener_ = *name;
    return {};
  }
  // Only queues the answer, so the caller has its return value before the listener hears anything.
  Answer(method, args);
  if (kind == JavaKind::Void) return {};
  return ResultOf(method);
}

// Keeps the newest kKeptCalls entries and drops the oldest first, so a long run does not grow
// without bound.
void ScriptedNativeSdk::Record(std::string method, const JavaArgs& args) {
  calls_.push_back({std::move(method), args});
  while (calls_.size() > kKeptCalls) calls_.pop_front();
}

// The id may belong to any kind of object, so every holder of state is told. Answers already
// queued are not touched; one from the fetcher has its own reference to the proxy.
void ScriptedNativeSdk::Release(int64_t id) {
  live_.erase(id);
  proxies_.erase(id);
  notifications_.Release(id);
  device_.Release(id);
}

// The lookup does not insert, and a method without a policy gets a default-constructed
// AnswerPolicy.
AnswerPolicy ScriptedNativeSdk::PolicyFor(const std::string& method) const {
  auto p = policies_.find(method);
  return p != policies_.end() ? p->second : AnswerPolicy{};
}

JavaValue ScriptedNativeSdk::ResultOf(const std::string& method) const {
  auto it = results_.find(method);
  return it != results_.end() ? it->second : DefaultResult(method);
}

// Takes the first rule that fits: a fixed text, then true for "copy", then false for other methods
// the table lists as Boolean, and null for the rest. "copy" has to come before the loop, because
// it is listed as Boolean itself and would otherwise give false.
JavaValue ScriptedNativeSdk::DefaultResult(const std::string& method) const {
  static const std::map<std::string, std::string> texts = {
      {"getDeviceID", "scripted-device-0001"},
      {"getAdId", "scripted-ad-0001"},
      {"requestDeviceManuf", "Halvorn"},
      {"requestDeviceModel", "Scripted"},
      {"requestDeviceLanguage", "en"},
      {"getSDKVersion", "scripted-1.0.0"},
      {"getAppsFlyerId", "scripted-af-0001"},
      {"getUserId", ""},
      {"getOpenByUrl", ""},
  };
  if (auto it = texts.find(method); it != texts.end()) return it->second;
  if (method == "copy") return true;
  if (method == "getConfigValue") return std::monostate{};
  for (const Method& m : kMethods)
    if (method == m.name && m.kind == JavaKind::Boolean) return false;
  return std::monostate{};
}

std::string ScriptedNativeSdk::Answer(const std::string& eventName, const std::string& code, const std::string& message,
                                      const std::string& data) {
  // The ordered type writes the keys in the order they are set here, so the same answer always
  // gives the same text.
  nlohmann::ordered_json j;
  j["code"] = code;
  j["event_name"] = eventName;
  j["message"] = message;
  auto parsed = Engine::BoundedJson::Parse<nlohmann::ordered_json>(data.empty() ? "{}" : data);
  // Data that does not parse becomes an empty object, so the envelope itself stays valid JSON.
  // Valid data of another type is kept, such as the "[]" of the product queries.
  j["data"] = parsed.is_discarded() ? nlohmann::ordered_json::object() : parsed;
  return j.dump();
}

// Turns the method's policy into message text and queues it. Nothing is queued for a method
// outside the table, for NoAnswer, or for a cancel the table gives no event. Call has already
// matched the arity, which the reading of the order argument relies on.
void ScriptedNativeSdk::Answer(const std::string& method, const JavaArgs& args) {
  auto table = AnswerTable().find(method);
  if (table == AnswerTable().end()) return;
  const Events& ev = table->second;
  const AnswerPolicy policy = PolicyFor(method);
  std::string text;
  switch (policy.outcome) {
    case AnswerPolicy::Outcome::NoAnswer:
      return;
    case AnswerPolicy::Outcome::Success: {
      std::string data = policy.data.empty() ? ev.data : policy.data;
      // Order ids are added only when the policy brings no data of its own; scripted data is sent
      // as given and does not advance the counter. With orders_ at 4, a requestPay whose second
      // argument is "A1" yields {"cp_order_id":"A1","order_id":"scripted-order-5"}. For
      // launchHalvPay the -1 leaves out the first key.
      if (auto order = OrderArg().find(method); policy.data.empty() && order != OrderArg().end()) {
        nlohmann::ordered_json d;
        if (order->second >= 0) d["cp_order_id"] = JavaValueText(args.at(static_cast<size_t>(order->second)));
        d["order_id"] = "scripted-order-" + std::to_string(++orders_);
        data = d.dump();
      }
      text = Answer(ev.success, kCodeValid, "success", data);
      break;
    }
    case AnswerPolicy::Outcome::Failure:
      // Without a failure event only the code and message show the failure: deleteAccount then
      // sends "deleteResult" with the policy's failure code.
      text = Answer(ev.failure ? ev.failure : ev.success, policy.failureCode, "failed", policy.data);
      break;
    case AnswerPolicy::Outcome::Cancel:
      if (!ev.cancel) return;
      // A cancel carries the same code as a success, so the listener has to go by the event name.
      // For showAd even that is the same in both cases, and the message and data make the
      // difference.
      text = Answer(ev.cancel, kCodeValid, "cancelled", policy.data);
      break;
    case AnswerPolicy::Outcome::Malformed: {
      text = Answer(ev.success, kCodeValid, "success", ev.data);
      text.resize(text.size() / 2);  // cut in the middle: not JSON
      break;
    }
  }
  // Values below 1 count as 1. Copies follow one frame apart: 2 copies with afterFrames 3 arrive 3
  // and 4 frames from now.
  const int frames = std::max(1, policy.afterFrames);
  for (int i = 0; i < std::max(1, policy.copies); ++i) SendAnswer(text, frames + i);
}

// Handles the one method of the advertising id fetcher, which answers through the callback object
// it is given and not through the listener. The signature and the callback's interface are checked
// before the call is recorded, so a refused call leaves no trace.
JavaValue ScriptedNativeSdk::CallFetcher(const std::string& method, const JavaArgs& args, JavaKind kind) {
  const JavaObjectRef* callback = args.size() == 1 ? std::get_if<JavaObjectRef>(&args[0]) : nullptr;
  if (method != "requestAdvertisingId" || kind != JavaKind::Void || !callback)
    throw JavaException(std::string("NoSuchMethodError: ") + kAdIdFetcherClass + "." + method);
  // A null callback reference is sent to end() here, so it is never dereferenced and fails the
  // next check like an unknown proxy.
  auto proxy = *callback ? proxies_.find((*callback)->id()) : proxies_.end();
  if (proxy == proxies_.end() || proxy->second->interfaceName() != kAdIdCallbackInterface)
    throw JavaException(std::string("ClassCastException: the callback is not a ") + kAdIdCallbackInterface);
  Record(std::string(kAdIdFetcherClass) + "." + method, args);
  const AnswerPolicy policy = PolicyFor(method);
  // Only NoAnswer and the delay count here: every other outcome delivers the id, and it does so
  // once, whatever number of copies is set.
  if (policy.outcome == AnswerPolicy::Outcome::NoAnswer) return {};
  // Read when the request is made, so a result scripted between request and delivery does not
  // change this answer.
  const JavaValue adid = ResultOf("getAdId");
  // The callback object stays alive until it is answered.
  Queue(policy.afterFrames, [target = proxy->second, keep = *callback, adid] { target->Invoke("onResult", {adid}); });
  return {};
}

// Answers a doLogin request, whose single argument is JSON that names in "luaFun" the function to
// call back. The name is echoed, so the receiver can match the answer to its request. The answer
// goes to kRelayObject and so needs no listener.
void ScriptedNativeSdk::Relay(const JavaArgs& args) {
  const auto* text = std::get_if<std::string>(&args.at(0));
  auto request = Engine::BoundedJson::Parse<nlohmann::ordered_json>(text ? *text : std::string());
  // A request that is no JSON object, or whose "luaFun" is absent or not a string, has no one to
  // answer and is dropped without an error. An argument that is not a string ends here too, as
  // empty text.
  if (!request.is_object() || !request.contains("luaFun") || !request["luaFun"].is_string()) return;
  const AnswerPolicy policy = PolicyFor("doLogin");
  if (policy.outcome == AnswerPolicy::Outcome::NoAnswer) return;
  nlohmann::ordered_json answer;
  answer["luaFun"] = request["luaFun"];
  // Failure is the only outcome with its own form; the others that reach this point all give the
  // success answer with the fixed account.
  if (policy.outcome == AnswerPolicy::Outcome::Failure) {
    answer["code"] = policy.failureCode;
  } else {
    answer["code"] = kCodeValid;
    answer["data"] = {{"account_id", kRelayAccount}};
  }
  Queue(policy.afterFrames, [text = answer.dump()] { NativeMessage::Send(kRelayObject, "JavaCallLua", text); });
}

void ScriptedNativeSdk::SendAnswer(std::string text, int afterFrames) {
  // The listener is looked up at delivery and not when the answer is queued, so a name set in
  // between receives it. The captured this stays valid, because the task sits in this object's own
  // list and the pump holds the object while it runs.
  Queue(afterFrames, [this, text = std::move(text)] {
    // Without a listener the SDK has nobody to answer.
    if (!listener_.empty()) NativeMessage::Send(listener_, "HalvNativeBack", text);
  });
}

void ScriptedNativeSdk::Queue(int afterFrames, std::function<void()> deliver) {
  // At least one frame ahead: with frameCount 10, an afterFrames of 0 or 1 gives 11, and 3 gives
  // 13.
  const int64_t due = Engine::Time::frameCount + std::max(1, afterFrames);
  // Finds the place behind all entries due no later than this one, which keeps the list sorted and
  // equal frames in the order they were queued. With 5, 7, 7 waiting, a new 7 goes last and a new
  // 6 goes after the 5. DeliverDue looks only at the front and depends on this order.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                             [](int64_t d, const Pending& p) { return d < p.dueFrame; });
  pending_.insert(at, Pending{due, std::move(deliver)});
  EnsurePump();
}

// Makes sure the one pump serves this instance. It is created with the first queued answer and
// then pointed at whichever instance queued last, so another instance's answers wait until that
// one queues again.
void ScriptedNativeSdk::EnsurePump() {
  auto& pump = PumpSlot();
  if (pump && pump->sdk.lock().get() == this) return;
  if (!pump) {
    auto go = Engine::GameObject::Create("[ScriptedNativeSdk]");
    Engine::Object::DontDestroyOnLoad(go.Get());
    pump = go->AddComponent<ScriptedSdkPump>();
  }
  pump->sdk = weak_from_this();
}

void ScriptedNativeSdk::DeliverDue() {
  // Answers delivered now may queue new ones; those wait for a later frame.
  std::vector<Pending> due;
  while (!pending_.empty() && pending_.front().dueFrame <= Engine::Time::frameCount) {
    due.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
  for (const Pending& d : due) d.deliver();
}

// Returns the scripting and the records to their starting state and discards waiting answers. Live
// objects and proxies stay, so handles held elsewhere keep working, and the id and order counters
// go on from where they are.
void ScriptedNativeSdk::Reset() {
  calls_.clear();
  throws_.clear();
  results_.clear();
  policies_.clear();
  pending_.clear();
  listener_.clear();
  notifications_.Reset();
  device_.Reset();
}

// Returns copies, oldest first, which stay valid when the record moves on. Calls that have dropped
// out of the bounded record are not found.
std::vector<ScriptedNativeSdk::RecordedCall> ScriptedNativeSdk::CallsTo(const std::string& method) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

// Reads a policy from text such as "success", "failure:123" or "after:3", and gives nullopt for
// whatever it does not know. Names must match exactly, including case.
std::optional<AnswerPolicy> AnswerPolicy::Parse(const std::string& text) {
  const size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  // A colon with nothing behind it is refused, so "failure:" is an error while plain "failure"
  // takes the default code.
  if (colon != std::string::npos && arg.empty()) return std::nullopt;
  if (name == "failure") return Failure(arg.empty() ? std::string("40001") : arg);
  if (name == "after") {
    // Digits only, which shuts out signs and blanks. The limit of six keeps the value at 999999 or
    // less, so stoi cannot overflow and throw.
    if (arg.empty() || arg.size() > 6 || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return After(std::stoi(arg));
  }
  // The names below take no argument, so "success:1" is refused and not read as "success".
  if (!arg.empty()) return std::nullopt;
  if (name == "success") return Success();
  if (name == "cancel") return Cancel();
  if (name == "none") return NoAnswer();
  if (name == "malformed") return Malformed();
  if (name == "duplicate") return Duplicate();
  return std::nullopt;
}

}  // namespace Android
