/*
 * Brings up the native SDK and routes analytics. Awake publishes the instance, takes the current
 * activity and points the network layer's hooks at this class; InitHalvornSDK then picks the
 * release stage and starts the SDK, OnGameSDKInited records the answer, and DelayInit adds host
 * tracking and crash reports. Events leave by two routes, both redacting the value first:
 * AFTrackGameEvent hands them to the native SDK, and TrackGameEvent posts them as JSON to the
 * gate. Network errors are redacted and join the first route. State is static, so calls work
 * without the component, but those using the activity need Awake first.
 */
#include "sdk/InitSdk.h"

#include <algorithm>
#include <cctype>

#include "core/Log.h"
#include "core/Redaction.h"
#include "net/NetAnalytics.h"
#include "net/NetworkManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/AFEventFilter.h"
#include "sdk/AFHostProcess.h"
#include "sdk/AFLoginProcess.h"
#include "sdk/BuglyTool.h"
#include "sdk/CustomHead.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/HalvornSDK.h"
#include "sdk/SdkConfig.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

// Built at the first call and kept until exit, so callers may hold the reference and need no
// set-up order.
UserDataCenterModule& InitSdk::UserDataCenter() {
  static UserDataCenterModule module;
  return module;
}

HVCustomServiceModule& InitSdk::CustomServiceModule() {
  static HVCustomServiceModule module;
  return module;
}

bool InitSdk::IsProduction() { return Halvorn::ResMgr::IsProductionStage(); }

namespace {
// The hook is tested before it is called because calling an empty std::function throws. With no
// hook set, a production build therefore writes no debug lines and any other build does.
bool DebugLinesOn() { return (InitSdk::IsWhiteDevice && InitSdk::IsWhiteDevice()) || !InitSdk::IsProduction(); }
}  // namespace

void InitSdk::DebugLog(const std::string& text) {
  if (DebugLinesOn()) Engine::EngineLog::LogDebug(text);
}
void InitSdk::DebugLogWarning(const std::string& text) {
  if (DebugLinesOn()) Engine::EngineLog::LogWarning(text);
}
void InitSdk::DebugLogError(const std::string& text) {
  if (DebugLinesOn()) Engine::EngineLog::LogError(text);
}

// The fields set here are static and outlive the component, so a new instance puts them back to
// their starting values. IsSdkInited stays false until OnGameSDKInited brings an answer.
void InitSdk::Awake() {
  DebugLog("InitSdk Awake");
  Instance = this;
  channel = "1";
  IsSdkInited = false;
  BundleId = Engine::Application::identifier;
  androidJavaClass = std::make_unique<Android::AndroidJavaClass>(Android::kPlayerClass);
  // The activity is kept for later calls from static methods, such as CustomCatchedException and
  // the device services.
  androidJavaObject = androidJavaClass->GetStaticObject("currentActivity");
  AFLoginProcess::Reset();
  InstallNetAnalytics();
}

void InitSdk::Start() { DebugLog("InitSdk Start"); }

void InitSdk::OnDestroy() {
  // The check matters when a newer instance has already run Awake: the old one going away must not
  // clear the new one's entry.
  if (Instance.Get() == this) Instance = nullptr;
}

void InitSdk::InitHalvornSDK() {
  DebugLog("InitHalvornSDK");
  DebugLog("SDK version: " + HalvornSDK::getInstance().SDKVersion());
  const bool production = IsProduction();
  // Debug mode is switched on before init runs, and is left alone in production.
  if (!production) HalvornSDK::getInstance().setDebug(true);
  std::string operation = HalvornSDK::RELEASE;
  // The pre-release test comes first and wins: a build that is both pre-release and production
  // starts as ADVANCE, a plain production one as FORMAL, and the rest as RELEASE.
  if (IsPreReleaseBuild && IsPreReleaseBuild())
    operation = HalvornSDK::ADVANCE;
  else if (production)
    operation = HalvornSDK::FORMAL;
  const std::string gameId = SdkConfig::GameId().value_or("");
  DebugLog("InitHalvornSDK operation: " + operation + " game id: " + gameId);
  HalvornSDK::getInstance().init(gameId, channel, operation, "", SdkConfig::EnablePGS());
  const std::string webAppId = SdkConfig::WebAppId().value_or("");
  if (webAppId.empty()) return;
  std::vector<std::string> parts;
  // Splits at each bar and keeps empty parts. For "12|34" the first pass finds the bar at 2,
  // stores "12" and moves start to 3; the second finds none, stores "34" and ends. A text without
  // a bar gives one part, and _webAppId then keeps its value.
  for (size_t start = 0;;) {
    const size_t bar = webAppId.find('|', start);
    parts.push_back(webAppId.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (parts.size() < 2) return;
  // The first part serves non-production builds and the second production; further parts are
  // ignored.
  const std::string& chosen = production ? parts[1] : parts[0];
  try {
    size_t used = 0;
    const long v = std::stol(chosen, &used);
    // stol stops at the first character that is no digit, so "12a" would pass as 12 without the
    // length check: used is 2 but the size is 3. The range check keeps the cast to 32 bits from
    // changing the value. An empty or far too large text throws and ends in the catch below.
    if (used == chosen.size() && v >= INT32_MIN && v <= INT32_MAX)
      _webAppId = static_cast<int32_t>(v);
    else
      DebugLogError("InitHalvornSDK: web-app id is not a decimal integer");
  } catch (const std::exception&) {
    DebugLogError("InitHalvornSDK: web-app id is not a decimal integer");
  }
}

// Runs for a failed start as well: the service module is initialised and the storefront requested
// either way, and just the flag tells the outcomes apart.
void InitSdk::OnGameSDKInited(bool success) {
  DebugLog(std::string("OnGameSDKInited ") + (success ? "true" : "false"));
  CustomServiceModule().Init();
  IsSdkInited = success;
  HalvornSDK::getInstance().GetStorefrontInfo();
}

void InitSdk::DelayInit() {
  ++delayInitCount;
  // Awake has installed the same hooks already; setting them again is harmless, as the call merely
  // assigns pointers.
  InstallNetAnalytics();
  AFHostProcess::Start();
  const std::string dev = SdkConfig::BuglyDevelopKey().value_or("");
  const std::string prod = SdkConfig::BuglyProductionKey().value_or("");
  // Crash reporting starts when both keys are configured. Host tracking has begun by now and does
  // not depend on them.
  if (dev.empty() || prod.empty()) return;
  try {
    BuglyTool::Instance().InitBuglySDK();
  } catch (const std::exception& e) {
    DebugLogError(std::string("InitBuglySDK failed: ") + e.what());
  }
}

void InitSdk::CustomCatchedException(const std::string& text) {
  androidJavaObject.Call("customCatchedException", {text});
  DebugLog("CustomCatchedException");
}

void InitSdk::OnRestart() {
  ++restartCount;
  CustomHead::CleanCachedTextures();
}

void InitSdk::AFTrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value) {
  // Credentials in a caller's attributes never reach the analytics service.
  const std::string safeValue = Halvorn::Redaction::Text(value);
  auto& filter = AFEventFilter::GetInstance();
  // Events the filter claims are sent with attributes built from the value alone; key is used just
  // in the plain branch.
  if (filter.NeedProcess(eventName))
    HalvornSDK::getInstance().trackEventMoreAttribute(eventName, filter.Process(eventName, safeValue));
  else
    HalvornSDK::getInstance().trackEvent(eventName, key, safeValue);
  // Both funnels see the event name after the event has been handed to the SDK.
  AFLoginProcess::FilterLoginProcessFromGameEvent(eventName);
  AFHostProcess::Filter(eventName);
}

std::string InitSdk::GetDeviceId() { return HalvornSDK::getInstance().getDeviceId(); }
std::string InitSdk::getAdId() { return HalvornSDK::getInstance().getAdId(); }
std::string InitSdk::getAccountId() { return UserDataCenter().GetAccountId(); }
std::string InitSdk::getPlayerId() { return UserDataCenter().GetUserId(); }
std::string InitSdk::getUserName() { return UserDataCenter().GetUserName(); }
std::string InitSdk::getServerId() { return UserDataCenter().GetServerId(); }
std::string InitSdk::getDeviceOS() {
  std::string os = Halvorn::KResourceModule::GetBuildPlatformName();
  // The lambda takes unsigned char because toupper is undefined for negative values other than
  // EOF. "Android" becomes "ANDROID".
  std::transform(os.begin(), os.end(), os.begin(), [](unsigned char c) { return std::toupper(c); });
  return os;
}

void InitSdk::AFTrackPostState(Halvorn::ConnState state, const std::string& url, const std::string& message) {
  AFHostProcess::TrackPostEvent(state, url, message);
}
void InitSdk::AFTrackSocketState(Halvorn::ConnState state, const std::string& host, int32_t port,
                                 const std::string& message) {
  AFHostProcess::TrackSocketEvent(state, host, port, message);
}
void InitSdk::AFTrackDownloadState(Halvorn::ConnState state, const std::string& url, const std::string& message) {
  AFHostProcess::TrackDownloadEvent(state, url, message);
}

void InitSdk::AFTrackNetworkError(const std::string& errorType, const std::string& failedUrl, const std::string& detail,
                                  const std::string& failedCodeStatus, const std::string& requestParams,
                                  const std::string& serverId) {
  // Query strings and credential parameters stay out of reports and logs.
  const std::string url = Halvorn::Redaction::Url(failedUrl);
  const std::string params = Halvorn::Redaction::Params(requestParams);
  AFJson o;
  o["request_type"] = errorType;
  o["failed_url"] = url;
  o["failed_description"] = detail;
  o["failed_code_status"] = failedCodeStatus;
  o["user_sever_id"] = serverId;
  o["failed_url_parameter"] = params;
  // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
  // throw, and a malformed server message would then cost the whole report.
  AFTrackGameEvent("network_error_desc", "", o.dump(-1, ' ', false, AFJson::error_handler_t::replace));
  Halvorn::Log::Error("network_error_desc \nerrorType:{0} \n url:{1} \n detail: {2} \n params: {3} \n code: {4}",
                      errorType, url, detail, params, failedCodeStatus);
  // The login funnel gets the redacted address and parameters. It has already seen this error once
  // by event name, through AFTrackGameEvent.
  AFLoginProcess::FilterLoginProcessFromNetworkError(errorType, url, detail, failedCodeStatus, params);
}

void InitSdk::AFTrackSocketError(const std::string& errorType, const std::string& name, const std::string& detail,
                                 const std::string& serverId) {
  // The name takes the place of the failed address, so it passes through the same redaction; a
  // socket has no status code or parameters to give.
  AFTrackNetworkError(errorType, name, detail, "", "", serverId);
}

void InitSdk::InstallNetAnalytics() {
  using Halvorn::NetAnalytics;
  NetAnalytics::AFTrackPostState = &AFTrackPostState;
  NetAnalytics::AFTrackSocketState = &AFTrackSocketState;
  NetAnalytics::AFTrackDownloadState = &AFTrackDownloadState;
  NetAnalytics::AFTrackNetworkError = &AFTrackNetworkError;
  NetAnalytics::AFTrackSocketError = &AFTrackSocketError;
}

std::shared_ptr<UIPackage::NTexture> InitSdk::GetTexture(const std::string& content) {
  return CustomHead::GetTexture(content);
}
std::shared_ptr<UIPackage::NTexture> InitSdk::CreateTexture(const std::string& content, int32_t w, int32_t h) {
  return CustomHead::CreateTexture(content, w, h);
}

void InitSdk::TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                             const std::string& player_id, const std::string& server_id) {
  // A caller's value may hold a login payload: its credential parts never leave in the clear.
  const std::string safeValue = Halvorn::Redaction::Text(value);
  AFJson body = AFJson::object();
  body["device_id"] = GetDeviceId();
  body["app_version"] = LocalVersion;
  body["pkg_version"] = PkgVersion;
  body["player_id"] = player_id;
  body["server_id"] = server_id;
  body["event"] = eventName;
  body["key"] = key;
  body["value"] = safeValue;
  body["package_name"] = BundleId;
  // Captures copies because the post may finish after this method has returned. Each path below
  // calls it itself or hands it to the poster.
  auto done = [eventName, key, safeValue] {
    DebugLog("Report Event: " + eventName + " " + key);
    if (!safeValue.empty()) DebugLog("Report Value: " + safeValue);
  };
  std::string gate;
  try {
    if (ReportGateUrl) gate = ReportGateUrl();
  } catch (const std::exception& e) {  // no gate configured: the report is lost, start-up goes on
    DebugLogWarning(std::string("Report Event: no gate: ") + e.what());
    done();
    return;
  }
  const std::string url = gate + "/auth/reportevent";
  if (ReportPost)
    ReportPost(url, body.dump(-1, ' ', false, AFJson::error_handler_t::replace), done);
  else
    done();
}

void InitSdk::PostWithNetworkManager(const std::string& url, const std::string& json, std::function<void()> done) {
  auto* network = Halvorn::NetworkManager::Instance.Get();
  if (!network) {  // no network layer yet: the report is lost, as a failed one would be
    done();
    return;
  }
  // The two strings handed back are dropped, so done cannot tell success from failure. It must
  // hold a function, since calling an empty one throws.
  network->PostJson(url, json, [done](const std::string&, const std::string&) { done(); }, 5);
}

}  // namespace halvornsdk
