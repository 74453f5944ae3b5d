#pragma once
// The function-name dispatcher behind SdkModel.CallSDK. The base does nothing on login; the
// platform form passes it to the native side.
#include <string>

namespace halvornsdk {

class PlatformBase {
 public:
  virtual ~PlatformBase() = default;
  // "DoLogin" and "BuglyId" both end in DoLogin; any other name is logged as not found.
  void CallSDK(const std::string& funcName, const std::string& jsonData);
  virtual void DoLogin(const std::string& /*jsonData*/) {}
};

}  // namespace halvornsdk
