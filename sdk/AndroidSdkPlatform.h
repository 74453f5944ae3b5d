#pragma once
// The Android form of the login dispatcher: the current activity's "doLogin".
#include <string>

#include "platform/android/JavaBridge.h"
#include "sdk/PlatformBase.h"

namespace halvornsdk {

class AndroidSdkPlatform : public PlatformBase {
 public:
  AndroidSdkPlatform();
  void DoLogin(const std::string& jsonData) override;

  Android::AndroidJavaObject _androidJavaObject;
};

}  // namespace halvornsdk
