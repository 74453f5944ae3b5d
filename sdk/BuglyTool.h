#pragma once
// The crash reporter's set-up: channel, version and app id from the channel configuration, the
// device id as user, a log callback and the handler of uncaught errors. Main thread only.
#include <functional>
#include <string>

namespace halvornsdk {

class BuglyTool {
 public:
  static constexpr const char* VersionFileName = "version.txt";
  static BuglyTool& Instance();

  void InitBuglySDK();
  void SetUserId(const std::string& uid);

  // The app's data values ("ServerId", "PlayerId", "GameVersion", "PublicIP") for the log
  // callback's text; set by the app spine, unset reads empty.
  static inline std::function<std::string(const std::string&)> AppData;
  // "ServerId: {0} , PlayerId: {1} , GameVersion: {2} , PublicIP: {3}".
  static std::string ReportExtraText();

 private:
  BuglyTool() = default;
};

}  // namespace halvornsdk
