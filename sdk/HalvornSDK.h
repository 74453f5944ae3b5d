#pragma once
// The facade over the publisher's native SDK. Lua and the framework's SDK services call it; each
// operation forwards through HalvornSDKImp to one Java call of HalvornSupportAndroid. Requests
// whose outcome is asynchronous return nothing: their answers arrive at the listener. The
// instance holds no state; Lua may make its own. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace halvornsdk {

class HalvornSDKListener;

class HalvornSDK {
 public:
  static HalvornSDK& getInstance();

  // Login and bind channels.
  static inline std::string FACEBOOK = "facebook";
  static inline std::string GOOGLE = "google";
  static inline std::string APPLE = "apple";
  static inline std::string LINE = "line";
  static inline std::string VK = "vk";
  static inline std::string GPG = "gpg";
  static inline std::string TOURIST = "tourist";
  static inline std::string GAMECENTER = "gamecenter";
  static inline std::string HUAWEI = "huawei";
  static inline std::string TWITTER = "twitter";
  // Rewarded-advert states.
  static inline std::string LOADING = "loading";
  static inline std::string LOADED = "loaded";
  static inline std::string LOAD_FAILED = "load_failed";
  static inline std::string PLAY_CLOSE = "play_close";
  static inline std::string PLAY_END = "play_end";
  static inline std::string PLAY_FAILED = "play_failed";
  static inline std::string PLAY_SUCCESS = "play_success";
  // Operation modes (the first two capitalised, as the native side expects).
  static inline std::string RELEASE = "Release";
  static inline std::string BETA = "Beta";
  static inline std::string FORMAL = "formal";
  static inline std::string ADVANCE = "advance";

  void checkDeviceSupportASTC();
  // All six ASTC block sizes are supported; no Java call.
  bool ISSupportASTC();
#include "sdk/HalvornSDKOperations.inc"

  // Operations without a Java call on this platform: fixed results, no answer.
  bool openURL(const std::string& url);
  bool isInstallApp(const std::string& scheme);
  std::string SDKGetCountry();
  std::string GetSafeInsets();
  void set_ios_af_params(const std::string& af_dev_key, const std::string& af_app_id);
  void initStoreKitConversion(const std::string& configString);
  void changeStoreKitConversion(const std::string& type, const std::string& value);
  void saveEmailToFirebase(const std::string& email);
  void saveScoreToGameCenter(const std::string& identifier, int32_t score);
  void saveAchievmentToGameCenter(const std::string& identifier, double percentComplete);
  void requestIDFA();
  void GetStorefrontInfo();
};

}  // namespace halvornsdk
