// Lua surface of InitSdk (halvornsdk.InitSdk): the static platform services of the SDK layer.
// The component comes from the scene, so Lua gets no constructor. Network states pass as their
// integer values.
#include "platform/lua/Class.h"
#include "sdk/AdvertisingIdFetcher.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/HalvornSDKListener.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/SdkModel.h"
#include "sdk/SdkLua.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

namespace {
// The cast checks nothing, so the integer has to be the value of a ConnState member for the report
// to name a meaningful state. The AFTrackPostState, AFTrackSocketState and AFTrackDownloadState
// lambdas go through this helper.
Halvorn::ConnState State(int32_t s) { return static_cast<Halvorn::ConnState>(s); }
}  // namespace

// The string in each entry is the name scripts use, and nothing ties it to the C++ name beside it:
// a C++ method can be renamed while its string stays, but a changed string breaks the scripts that
// call it. Lua is case-sensitive, so getAdId and GetDeviceId must keep their different first
// letters. An entry binds the member's address where the C++ signature suits Lua; a lambda stands
// in where a value must be fetched, an argument converted or an absent callback filled in.
void RegisterInitSdkLua() {
  using S = InitSdk;
  // Instance and the two modules are read through getters, so a script gets the component held at
  // the moment of reading, not the one present at registration. The module getters take the
  // address of the returned reference, which hands Lua a pointer to the existing object. LogOut is
  // the one entry bound with Method instead of StaticMethod, so a script calls it on an object
  // such as the one from Instance. _testUrl has only a getter, which returns a copy of the string.
  Lua::Class<S>("halvornsdk.InitSdk")
      .StaticProperty("Instance", [] { return S::Instance.Get(); })
      .StaticField("LocalVersion", &S::LocalVersion)
      .StaticField("PkgVersion", &S::PkgVersion)
      .StaticField("IsSeasonVersion", &S::IsSeasonVersion)
      .StaticProperty("UserDataCenter", [] { return &S::UserDataCenter(); })
      .StaticProperty("CustomServiceModule", [] { return &S::CustomServiceModule(); })
      .Method("LogOut", &S::LogOut)
      .StaticMethod("OnGameSDKInited", &S::OnGameSDKInited)
      .StaticMethod("IsSDKInited", &S::IsSDKInited)
      .StaticMethod("CanUseWebRequestTexture", &S::CanUseWebRequestTexture)
      .StaticMethod("InitHalvornSDK", &S::InitHalvornSDK)
      .StaticMethod("DelayInit", &S::DelayInit)
      .StaticMethod("InitBuglyInfo", &S::InitBuglyInfo)
      .StaticMethod("CustomCatchedException", &S::CustomCatchedException)
      .StaticMethod("OpenAppStore", &S::OpenAppStore)
      .StaticMethod("RequestGM", &S::RequestGM)
      .StaticMethod("CanAccessGM", &S::CanAccessGM)
      .StaticMethod("OnRequestNotchRects", &S::OnRequestNotchRects)
      .StaticMethod("IsPermissionTypeGranted", &S::IsPermissionTypeGranted)
      .StaticMethod("RequestPermissionType", &S::RequestPermissionType)
      .StaticMethod("SetWindowDirectionPaddingPercent", &S::SetWindowDirectionPaddingPercent)
      .StaticMethod("SetWindowPaddingPercent", &S::SetWindowPaddingPercent)
      .StaticMethod("HaveFullScreenModeOption", &S::HaveFullScreenModeOption)
      .StaticMethod("IsFullScreenMode", &S::IsFullScreenMode)
      .StaticMethod("SetFullScreenMode", &S::SetFullScreenMode)
      .StaticMethod("isEmulator", &S::isEmulator)
      .StaticMethod("GetGraphicsBackendConfig", &S::GetGraphicsBackendConfig)
      .StaticMethod("SetGraphicsBackendConfig", &S::SetGraphicsBackendConfig, Lua::Defaults(std::optional<std::string>()))
      .StaticMethod("GetAndroidVersion", &S::GetAndroidVersion)
      .StaticMethod("GetCountry", &S::GetCountry)
      .StaticMethod("GetKeyboardHeight", &S::GetKeyboardHeight)
      .StaticMethod("OpenBrowser", &S::OpenBrowser)
      .StaticMethod("OpenAndroidSettings", &S::OpenAndroidSettings)
      .StaticMethod("OpenAppSettings", &S::OpenAppSettings)
      .StaticMethod("HasUserAuthorizedPermission", &S::HasUserAuthorizedPermission)
      .StaticMethod("RequestUserPermission", &S::RequestUserPermission)
      .StaticMethod("IsSupportASTC", &S::IsSupportASTC)
      .StaticMethod("SetTestUrl", &S::SetTestUrl)
      .StaticMethod("DiagnosisNetwork", [](std::optional<std::function<void()>> callback) {
        // A script may leave the callback out: the optional is then empty and value_or(nullptr)
        // yields an empty std::function. Calling an empty std::function throws, which is why
        // OnNetDiagnoFinished tests its stored callback first.
        S::DiagnosisNetwork(callback.value_or(nullptr));
      })
      .StaticMethod("DiagnosisNetworkUrl", [](const std::string& url, std::optional<std::function<void()>> callback) {
        // A missing callback is treated as in DiagnosisNetwork; the url is not optional, so a
        // script has to pass it.
        S::DiagnosisNetworkUrl(url, callback.value_or(nullptr));
      })
      .StaticMethod("OnNetDiagnoFinished", &S::OnNetDiagnoFinished)
      .StaticProperty("_testUrl", [] { return S::_testUrl; })
      .StaticMethod("CaptureScreenshot", &S::CaptureScreenshot)
      .StaticMethod("GetScreenCapture", &S::GetScreenCapture)
      .StaticMethod("GetMD5", &S::GetMD5)
      .StaticMethod("GetTestHead", &S::GetTestHead)
      .StaticMethod("OnRestart", &S::OnRestart)
      .StaticMethod("DebugLog", &S::DebugLog)
      .StaticMethod("DebugLogWarning", &S::DebugLogWarning)
      .StaticMethod("DebugLogError", &S::DebugLogError)
      .StaticMethod("AFTrackGameEvent", &S::AFTrackGameEvent)
      .StaticMethod("GetDeviceId", &S::GetDeviceId)
      .StaticMethod("TrackGameEvent", &S::TrackGameEvent)
      .StaticMethod("getAdId", &S::getAdId)
      .StaticMethod("getAccountId", &S::getAccountId)
      .StaticMethod("getPlayerId", &S::getPlayerId)
      .StaticMethod("getUserName", &S::getUserName)
      .StaticMethod("getServerId", &S::getServerId)
      .StaticMethod("getDeviceOS", &S::getDeviceOS)
      .StaticMethod("AFTrackNetworkError", &S::AFTrackNetworkError)
      .StaticMethod("AFTrackSocketError", &S::AFTrackSocketError)
      .StaticMethod("AFTrackPostState", [](int32_t s, const std::string& url,
                                           const std::string& message) { S::AFTrackPostState(State(s), url, message); })
      .StaticMethod("AFTrackSocketState",
                    [](int32_t s, const std::string& host, int32_t port, const std::string& message) {
                      // Only the state is converted; host, port and message keep the order in
                      // which the script gave them.
                      S::AFTrackSocketState(State(s), host, port, message);
                    })
      .StaticMethod("AFTrackDownloadState",
                    [](int32_t s, const std::string& url, const std::string& message) {
                      S::AFTrackDownloadState(State(s), url, message);
                    })
      .StaticMethod("GetTexture", &S::GetTexture)
      .StaticMethod("CreateTexture", &S::CreateTexture)
      // Requests.
      .StaticMethod("AutoLogin", &S::AutoLogin)
      .StaticMethod("TzSDKLogin", &S::TzSDKLogin)
      .StaticMethod("LoginByEmail", &S::LoginByEmail)
      .StaticMethod("BindPlatform", &S::BindPlatform)
      .StaticMethod("UnbindPlatform", &S::UnbindPlatform)
      .StaticMethod("BindEmail", &S::BindEmail)
      .StaticMethod("UnBindEmail", &S::UnBindEmail)
      .StaticMethod("GetEmailCode", &S::GetEmailCode)
      .StaticMethod("VerifyEmailCode", &S::VerifyEmailCode)
      .StaticMethod("CheckBindEmailStatus", &S::CheckBindEmailStatus)
      .StaticMethod("CheckBindAccountStatus", &S::CheckBindAccountStatus)
      .StaticMethod("UpdatePwdbyEmail", &S::UpdatePwdbyEmail)
      .StaticMethod("RequestSDKRcharge", &S::RequestSDKRcharge)
      .StaticMethod("LaunchHalvPay", &S::LaunchHalvPay)
      .StaticMethod("GetSkuDetail", &S::GetSkuDetail)
      .StaticMethod("LoadAllSkuDetails", &S::LoadAllSkuDetails)
      .StaticMethod("JumpStore", &S::JumpStore)
      .StaticMethod("GetToken", &S::GetToken)
      .StaticMethod("OnFirebaseToken", &S::OnFirebaseToken)
      .StaticMethod("firebaseEvent", &S::firebaseEvent)
      .StaticMethod("loadQuestionData", &S::loadQuestionData)
      .StaticMethod("openQuesitonWeb", &S::openQuesitonWeb)
      .StaticMethod("openDMA", &S::openDMA)
      .StaticMethod("SkipDMACheck", &S::SkipDMACheck)
      .StaticMethod("StartAuthRealName", &S::StartAuthRealName)
      .StaticMethod("QRCodeScan", &S::QRCodeScan)
      .StaticMethod("SocialShare", &S::SocialShare)
      .StaticMethod("SelectPic", &S::SelectPic)
      .StaticMethod("requestIDFA", &S::requestIDFA)
      .StaticMethod("SetIDFA", &S::SetIDFA)
      .StaticMethod("OnStorefrontInfo", &S::OnStorefrontInfo)
      .StaticMethod("GetiOSStoreFrontInfo", &S::GetiOSStoreFrontInfo)
      .StaticMethod("InitAdNetworkSDK", &S::InitAdNetworkSDK)
      .StaticMethod("HalvAdNetworkInitResult", &S::HalvAdNetworkInitResult)
      .StaticMethod("SetLocalLanguage", &S::SetLocalLanguage)
      .StaticMethod("QuitAccount", &S::QuitAccount)
      .StaticMethod("SaveEmailToFirebase", &S::SaveEmailToFirebase)
      // Game centre (inert here).
      .StaticMethod("CanUseGameCenter", &S::CanUseGameCenter)
      .StaticMethod("Authenticate", &S::Authenticate)
      .StaticMethod("IsGameCenterAuthenticated", &S::IsGameCenterAuthenticated)
      .StaticMethod("ShowAchievementsUI", &S::ShowAchievementsUI)
      .StaticMethod("ShowLeaderboardUI", &S::ShowLeaderboardUI)
      .StaticMethod("ReportScore", &S::ReportScore)
      .StaticMethod("ReportProgress", &S::ReportProgress)
      .StaticMethod("OnHandleAuthenticated", &S::OnHandleAuthenticated)
      .StaticMethod("OnHandleScoreReported", &S::OnHandleScoreReported)
      .StaticMethod("OnHandleProgressReported", &S::OnHandleProgressReported);
}

// May be called more than once: the first call registers the whole list and later ones return at
// once. The guard is a plain bool without a lock, so calls have to come from one thread. A
// registration function added to the list runs under the same guard.
void RegisterSdkLua() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a nested call made from one of them returns instead of
  // starting the list again. If a registration throws, the flag stays set and a later call does
  // not resume the list.
  done = true;
  // Gives the listener type a name in Lua and nothing more: this statement adds no constructor,
  // method or property.
  Lua::Class<HalvornSDKListener>("halvornsdk.HalvornSDKListener");
  RegisterHalvornSDKLua();
  RegisterUserDataCenterModuleLua();
  RegisterHVCustomServiceModuleLua();
  // InitSdk's getters hand out pointers to the two modules registered just above, so those types
  // are already known to Lua when InitSdk is bound.
  RegisterInitSdkLua();
  RegisterNotifyMgrLua();
  // Covers two Lua names in one call, the LossReason values and LossTrack itself.
  RegisterLossTrackLua();
  RegisterSdkModelLua();
  RegisterAdvertisingIdFetcherLua();
}

}  // namespace halvornsdk
