/*
 * Configures and starts the crash reporter from the channel settings, the version files and the
 * device id, and supplies the text added to its log. The defaults and debug mode are set before
 * Init, the user id and callbacks after it.
 */
#include "sdk/BuglyTool.h"

#include "platform/android/CrashReport.h"
#include "resources/ResMgr.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkConfig.h"

namespace halvornsdk {

BuglyTool& BuglyTool::Instance() {
  static BuglyTool instance;
  return instance;
}

std::string BuglyTool::ReportExtraText() {
  auto v = [](const char* key) { return AppData ? AppData(key) : std::string(); };
  // The values are read on each call, so the text reflects the app data at that moment and not at
  // start-up.
  return "ServerId: " + v("ServerId") + " , PlayerId: " + v("PlayerId") + " , GameVersion: " + v("GameVersion") +
         " , PublicIP: " + v("PublicIP");
}

void BuglyTool::InitBuglySDK() {
  const std::string docVersion = Halvorn::ResMgr::LoadFileBytes(VersionFileName, true).value_or("");
  const std::string pkgVersion = Halvorn::ResMgr::LoadInAppFileBytes(VersionFileName);
  // Package version 1.0 and loaded version 1.2 give "1.0-1.2"; when the file cannot be loaded the
  // result is "1.0-".
  Android::CrashReport::SetDefaults({SdkConfig::Channel().value_or(""), pkgVersion + "-" + docVersion, "", 0});
  const bool production = InitSdk::IsProduction();
  Android::CrashReport::SetDebugMode(!production);
  Android::CrashReport::Init(
      (production ? SdkConfig::BuglyProductionKey() : SdkConfig::BuglyDevelopKey()).value_or(""));
  SetUserId(InitSdk::GetDeviceId());
  Android::CrashReport::RegisterLogCallback(&ReportExtraText);
  Android::CrashReport::EnableExceptionHandler();
  InitSdk::DebugLog("Crash reports on for channel " + SdkConfig::Channel().value_or(""));
}

void BuglyTool::SetUserId(const std::string& uid) { Android::CrashReport::SetUserId(uid); }

}  // namespace halvornsdk
