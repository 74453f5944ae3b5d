#pragma once
// The older channel between Lua and the native side: Lua calls named native functions
// (CallSDK), the native side raises a named Lua event with a JSON text (JavaCallLua, an engine
// message to the "SdkModel" scene object). It also holds the login state that Lua and the update
// flow share; that state is static and outlives game restarts. Login texts carry tokens, so they
// never reach the log. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/android/NativeMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "sdk/PlatformBase.h"

namespace halvornsdk {

class SdkModel : public Engine::Component, public Android::NativeMessageReceiver {
 public:
  static inline std::unique_ptr<PlatformBase> _platformBase;
  static inline Engine::Ref<SdkModel> Instance;
  static inline bool IsReLogin = false;
  static inline std::string AccountId;

  void CallSDK(const std::optional<std::string>& funcName, const std::optional<std::string>& jsonData);
  void JavaCallLua(const std::string& jsonStr);

  static const std::optional<std::string>& LoginInfo() { return _loginInfo; }
  // Also takes the account id from the value's "data" member when it has one.
  static void SetLoginInfo(const std::optional<std::string>& value);

  bool OnNativeMessage(const std::string& method, const std::string& message) override;

  // Back to a fresh process (tests).
  static void ResetForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline std::optional<std::string> _loginInfo;
};

void RegisterSdkModelLua();

}  // namespace halvornsdk
