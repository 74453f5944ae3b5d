#pragma once
// The platform-service surface for Lua: a component of the first scene whose members are almost
// all static, so Lua and the framework reach the native SDK, the device and the analytics layer
// without an instance. This holds the SDK start-up request and its answer, the deferred start-up
// step (host-tag funnel, crash reports), the restart hook, the debug-line gate, the analytics
// entry with the identity getters and the network reports. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/ConnState.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"

namespace halvornsdk {

class UserDataCenterModule;
class HVCustomServiceModule;

class InitSdk : public Engine::Component {
 public:
  // Network error types.
  struct AFNetworkError {
    static constexpr const char* CheckUpdateFailed = "check_update_failed";
    static constexpr const char* RequestVersionListFailed = "request_version_list_failed";
    static constexpr const char* ConnectWorldFailed = "connect_world_failed";
    static constexpr const char* DownloadHotUpdateFailed = "download_hotupdate_failed";
    static constexpr const char* DownloadDynamicFailed = "download_dynamic_failed";
    static constexpr const char* ConnectGameFailed = "connect_game_failed";
    static constexpr const char* CheckSessionFailed = "check_session_failed";
    static constexpr const char* SocketLoginFailed = "socket_login_failed";
    static constexpr const char* SocketFailed = "socket_failed";
  };

  static inline Engine::Ref<InitSdk> Instance;
  static inline std::unique_ptr<Android::AndroidJavaClass> androidJavaClass;
  static inline Android::AndroidJavaObject androidJavaObject;
  static inline std::string channel = "1";
  static inline std::string LocalVersion;
  static inline std::string PkgVersion;
  static inline bool IsSdkInited = false;
  static inline std::string BundleId;
  static inline int32_t _webAppId = 0;
  static inline std::string _iOSIDFA;
  static inline bool IsSeasonVersion = true;
  static inline std::string _iOSStorefrontInfo;

  // The services made once for the app's life.
  static UserDataCenterModule& UserDataCenter();
  static HVCustomServiceModule& CustomServiceModule();

  // What the gate side knows; set by it (default: no pre-release build, no white-listed device).
  static inline std::function<bool()> IsPreReleaseBuild;
  static inline std::function<bool()> IsWhiteDevice;
  static bool IsProduction();

  // Start-up.
  static void InitHalvornSDK();
  static void OnGameSDKInited(bool success);
  static bool IsSDKInited() { return IsSdkInited; }
  static bool CanUseWebRequestTexture() { return true; }
  static void DelayInit();
  static void InitBuglyInfo(const std::string&, const std::string&) {}
  static void CustomCatchedException(const std::string& text);
  static void OnRestart();
  // Engine log lines, written only on white-listed devices or outside production builds.
  static void DebugLog(const std::string& text);
  static void DebugLogWarning(const std::string& text);
  static void DebugLogError(const std::string& text);
  void LogOut() {}

  // Analytics.
  static void AFTrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value);
  static std::string GetDeviceId();

  // Server event report: posts one event as JSON to the gate's report route. The gate URL comes
  // from the update layer above, which sets ReportGateUrl; the post goes through ReportPost.
  static void TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                             const std::string& player_id, const std::string& server_id);
  static inline std::function<std::string()> ReportGateUrl;
  static inline std::function<void(const std::string& url, const std::string& json, std::function<void()> done)>
      ReportPost;
  static std::string getAdId();
  static std::string getAccountId();
  static std::string getPlayerId();
  static std::string getUserName();
  static std::string getServerId();
  static std::string getDeviceOS();

  // Network reports; installed into the network layer's hooks when the SDK layer starts.
  static void AFTrackPostState(Halvorn::ConnState state, const std::string& url, const std::string& message);
  static void AFTrackSocketState(Halvorn::ConnState state, const std::string& host, int32_t port,
                                 const std::string& message);
  static void AFTrackDownloadState(Halvorn::ConnState state, const std::string& url, const std::string& message);
  static void AFTrackNetworkError(const std::string& errorType, const std::string& failedUrl, const std::string& detail,
                                  const std::string& failedCodeStatus, const std::string& requestParams,
                                  const std::string& serverId);
  static void AFTrackSocketError(const std::string& errorType, const std::string& name, const std::string& detail,
                                 const std::string& serverId);
  static void InstallNetAnalytics();

  // Avatar textures.
  static std::shared_ptr<Engine::Texture2D> GetTexture(const std::string& content);
  static std::shared_ptr<Engine::Texture2D> CreateTexture(const std::string& content, int32_t w, int32_t h);

  // How often the app called the start-up and restart steps (the app's own tests read them).
  static inline int delayInitCount = 0;
  static inline int restartCount = 0;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace halvornsdk
