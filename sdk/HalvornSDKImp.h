#pragma once
// The forwarding layer between the facade and the Android bridge: each operation passes its
// arguments unchanged to the bridge's operation of the same name.
#include <cstdint>
#include <optional>
#include <string>

namespace halvornsdk {

class HalvornSDKListener;

class HalvornSDKImp {
 public:
  static HalvornSDKImp& getInstance();

  void checkDeviceSupportASTC(bool supported);
  void exit();
#include "sdk/HalvornSDKOperations.inc"
};

}  // namespace halvornsdk
