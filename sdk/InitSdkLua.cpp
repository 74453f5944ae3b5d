// Lua surface of InitSdk (halvornsdk.InitSdk): the static platform services of the SDK layer.
// The component comes from the scene, so Lua gets no constructor. Network states pass as their
// integer values.
#include "platform/lua/Class.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/HalvornSDKListener.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/SdkModel.h"
#include "sdk/SdkLua.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

namespace {
Halvorn::ConnState State(int32_t s) { return static_cast<Halvorn::ConnState>(s); }
}  // namespace

void RegisterInitSdkLua() {
  using S = InitSdk;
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
                      S::AFTrackSocketState(State(s), host, port, message);
                    })
      .StaticMethod("AFTrackDownloadState",
                    [](int32_t s, const std::string& url, const std::string& message) {
                      S::AFTrackDownloadState(State(s), url, message);
                    })
      .StaticMethod("GetTexture", &S::GetTexture)
      .StaticMethod("CreateTexture", &S::CreateTexture);
}

void RegisterSdkLua() {
  static bool done = false;
  if (done) return;
  done = true;
  Lua::Class<HalvornSDKListener>("halvornsdk.HalvornSDKListener");
  RegisterHalvornSDKLua();
  RegisterUserDataCenterModuleLua();
  RegisterHVCustomServiceModuleLua();
  RegisterInitSdkLua();
  RegisterLossTrackLua();
  RegisterSdkModelLua();
}

}  // namespace halvornsdk
