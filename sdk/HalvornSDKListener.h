#pragma once
// Base of the component that receives the native SDK's answers: the native side sends each
// answer as the message "HalvNativeBack" with one JSON text to the listener's scene object.
#include <string>

#include "platform/android/NativeMessage.h"
#include "platform/engine/Component.h"

namespace halvornsdk {

class HalvornSDKListener : public Engine::Component, public Android::NativeMessageReceiver {
 public:
  virtual void HalvNativeBack(const std::string& result) = 0;

  bool OnNativeMessage(const std::string& method, const std::string& message) override {
    if (method != "HalvNativeBack") return false;
    HalvNativeBack(message);
    return true;
  }
};

}  // namespace halvornsdk
