#pragma once
// The platform-service surface for Lua: a component of the first scene whose members are almost
// all static, so Lua and the framework reach the native SDK, the device and the analytics layer
// without an instance. This holds the SDK start-up request and its answer, the deferred start-up
// step (host-tag funnel, crash reports), the restart hook, the debug-line gate, the analytics
// entry with the identity getters and the network reports. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/ConnState.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/NTexture.h"

namespace halvornsdk {

class UserDataCenterModule;
class HVCustomServiceModule;
class GameCenterManager;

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
  // Engine log lines, written only on white-listed devices or outside production builds; the
  // plain ones are traces, shown at the Debug log level.
  static void DebugLog(const std::string& text);
  static void DebugLogWarning(const std::string& text);
  static void DebugLogError(const std::string& text);
  void LogOut() {}

  // Analytics.
  static void AFTrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value);
  static std::string GetDeviceId();

  // Server event report: posts one event as JSON to the gate's report route. The gate URL comes
  // from the update layer above, which sets ReportGateUrl. ReportPost sends it, by default with
  // the network manager's JSON post (5 s), and calls done whatever the outcome.
  static void TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                             const std::string& player_id, const std::string& server_id);
  using ReportPoster =
      std::function<void(const std::string& url, const std::string& json, std::function<void()> done)>;
  static void PostWithNetworkManager(const std::string& url, const std::string& json, std::function<void()> done);
  static inline std::function<std::string()> ReportGateUrl;
  static inline ReportPoster ReportPost = PostWithNetworkManager;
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

  // Requests to the native SDK; results arrive as answers (SDKListener). Credentials, e-mail
  // addresses, codes and payment parameters stay out of the debug lines.
  static void AutoLogin();
  static void TzSDKLogin(const std::string& type);
  static void LoginByEmail(const std::string& email, const std::string& password);
  static void BindPlatform(const std::string& type);
  static void UnbindPlatform(const std::string& type);
  static void BindEmail(const std::string& account, const std::string& email, const std::string& password,
                        const std::string& code);
  static void UnBindEmail(const std::string& auth_token);
  static void GetEmailCode(const std::string& email, const std::string& language);
  static void VerifyEmailCode(const std::string& email, const std::string& code);
  static void CheckBindEmailStatus(const std::string& account_id);
  static void CheckBindAccountStatus(const std::string& email);
  static void UpdatePwdbyEmail(const std::string& auth_token, const std::string& password);
  static void RequestSDKRcharge(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                const std::string& serverId, const std::string& productId, const std::string& orderId,
                                const std::string& expand, int32_t purchaseType);
  static void LaunchHalvPay(const std::string& payParams);
  static void GetSkuDetail(int32_t purchaseType, const std::string& productIdList);
  static void LoadAllSkuDetails(const std::string& ids);
  static void JumpStore(const std::string& packageName);
  static void GetToken();
  static void OnFirebaseToken(const std::string& token);
  static void firebaseEvent(const std::string& eventName, const std::string& key, const std::string& value);
  static void loadQuestionData(const std::string& queJson);
  static void openQuesitonWeb();
  static void openDMA(const std::string& userProtocol, const std::string& privateProtocol, bool needSecondaryPopup);
  static bool SkipDMACheck() { return true; }
  static void StartAuthRealName(const std::string& url);
  static void QRCodeScan(const std::string& role_id, const std::string& role_name);
  static void SocialShare(const std::string& shareChannels, int32_t shareType, const std::string& sharePath,
                          const std::string& shareText);
  static void SelectPic(bool isCamera);
  static void requestIDFA();
  static void SetIDFA(const std::string& idfa) { _iOSIDFA = idfa; }
  static void OnStorefrontInfo(const std::string& info);
  static std::string GetiOSStoreFrontInfo() { return _iOSStorefrontInfo; }
  static void InitAdNetworkSDK(bool userConsent, bool testMode);
  static void HalvAdNetworkInitResult();
  static void SetLocalLanguage(const std::string&) {}
  static void QuitAccount() {}
  static void SaveEmailToFirebase(const std::string&) {}

  // Device, screen and system services. Most are one call on the current activity; errors of
  // the Java side reach the caller (Java objects made here are released all the same).
  static void OpenAppStore();
  static void RequestGM();
  static bool CanAccessGM();
  static std::string OnRequestNotchRects();
  static bool IsPermissionTypeGranted(int32_t type);
  static void RequestPermissionType(int32_t type);
  static void SetWindowDirectionPaddingPercent(int32_t dir, float percent);
  static void SetWindowPaddingPercent(float left, float right, float top, float bottom);
  static bool HaveFullScreenModeOption();
  static bool IsFullScreenMode();
  static bool SetFullScreenMode(bool value);
  static bool isEmulator();
  static std::string GetGraphicsBackendConfig();
  static bool SetGraphicsBackendConfig(const std::optional<std::string>& config);
  static int32_t GetAndroidVersion();
  static std::string GetCountry();
  // The soft keyboard's height in UI units (0 when it is closed).
  static int32_t GetKeyboardHeight();
  static void OpenBrowser(const std::string& url);
  static void OpenAndroidSettings();
  static void OpenAppSettings(const std::string& identifier);
  static bool HasUserAuthorizedPermission(const std::string& permission);
  // The answer arrives as the Lua event "RequestUserPermissionResult" (permission, result).
  static void RequestUserPermission(const std::string& permission);
  static bool IsSupportASTC();
  static std::string GetMD5(const std::string& s);
  static std::string GetTestHead();
  // Reads the screen rectangle at the end of the frame into a texture, writes it to path as PNG
  // and raises the Lua event "OnCaptureScreenshot" (texture, path).
  static void CaptureScreenshot(const std::string& path, float x, float y, float w, float h);
  // An image file as a texture of its size.
  static std::shared_ptr<Engine::Texture2D> GetScreenCapture(const std::string& path);

  // Network diagnosis: one pending callback; its end clears the test address.
  static inline std::string _testUrl;
  static inline std::function<void()> _onNetDiagnoFinished;
  static void SetTestUrl(const std::string& url) { _testUrl = url; }
  static void DiagnosisNetwork(std::function<void()> callback);
  static void DiagnosisNetworkUrl(const std::string& url, std::function<void()> callback);
  // The diagnosis's end: runs and clears the pending callback and the test address.
  static void OnNetDiagnoFinished(const std::string& answer);

  // Game centre: inert on this platform (no sign-in; the panels and reports do nothing).
  static GameCenterManager& _gameCenterManager();
  static bool CanUseGameCenter() { return true; }
  static void Authenticate() {}
  static bool IsGameCenterAuthenticated();
  static void ShowAchievementsUI() {}
  static void ShowLeaderboardUI() {}
  static void ReportScore(const std::string&, int32_t) {}
  static void ReportProgress(const std::string&, double) {}
  static void OnHandleAuthenticated(bool success);
  static void OnHandleScoreReported(bool) {}
  static void OnHandleProgressReported(bool) {}

  // Avatar textures.
  static std::shared_ptr<UIPackage::NTexture> GetTexture(const std::string& content);
  static std::shared_ptr<UIPackage::NTexture> CreateTexture(const std::string& content, int32_t w, int32_t h);

  // How often the app called the start-up and restart steps (the app's own tests read them).
  static inline int delayInitCount = 0;
  static inline int restartCount = 0;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace halvornsdk
