#pragma once
// The Android bridge of the SDK facade: each operation packs its arguments and calls one Java
// method of the app's current activity. The activity handle is read once, when the bridge is
// made, from the player class's static "currentActivity". Only setListener checks anything;
// every other call lets the bridge's JavaException through. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/android/JavaBridge.h"

namespace halvornsdk {

class HalvornSDKListener;

class HalvornSupportAndroid {
 public:
  static HalvornSupportAndroid& getInstance();

  Android::AndroidJavaObject ao;

  void checkDeviceSupportASTC(bool supported);
  void exit();
  // None for an absent or empty key, without a Java call.
  std::optional<std::string> getConfigValue(const std::optional<std::string>& key);
#include "sdk/HalvornSDKOperations.inc"

 private:
  HalvornSupportAndroid();
  template <class R = void>
  R Java(const char* method, const Android::JavaArgs& args) {
    return ao.Call<R>(method, args);
  }
};

}  // namespace halvornsdk
