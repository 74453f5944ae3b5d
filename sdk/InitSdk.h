#pragma once
// The SDK layer's start and restart hooks. Until the SDK bridge is built they only count calls.
namespace halvornsdk {

class InitSdk {
 public:
  static void DelayInit() { ++delayInitCount; }
  static void OnRestart() { ++restartCount; }
  static inline int delayInitCount = 0;
  static inline int restartCount = 0;
};

}  // namespace halvornsdk
