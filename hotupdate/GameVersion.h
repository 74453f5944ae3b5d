#pragma once
// The update check. Until the gate and version lists are built, CheckUpdate opens the loading
// screen and goes straight into the game.
#include <memory>
#include <string>

#include "hotupdate/Version.h"

namespace Halvorn {

class DynamicFileVersionList;

class GameVersion {
 public:
  static inline bool IsFirstCheck = true;
  // The gate's "isWhiteDevice": the loading screen then shows byte counts instead of percentages.
  static inline bool IsWhiteDevice = false;
  // The on-demand files' version list that the update check reads; none until then.
  static inline std::shared_ptr<DynamicFileVersionList> DynamicFileVersion;

  // Versions: the installed one and the one the gate announced.
  static inline Version LocalVersion;
  static inline Version RemoteVersion;
  static inline std::string Country;  // what the gate reported in this run

  static void CheckUpdate();

  // Where the CDN serves lists and files: on Windows the top-level "WindowsHotupdateUrl" and the
  // stage in lower case, elsewhere GateConfig::HotUpdateUrl(); then the remote base version.
  static bool IsWindows();
  static std::string VersionHost();
  static std::string VersionHostUrl();
  static std::string VersionListUrl();
  static std::string VersionListUrlForCdn(const std::string& cdnDir);
  static std::string DynamicResVersion() { return LocalVersion.String; }

  // The installed state in the document folder. The list is written before the version, so a
  // device that stops between the two updates again at its next check.
  static std::string versionListPath();
  static void SetLocalVersion(const std::string& content);
  static void SetLocalVersionList(const std::string& content);
  static void saveVersionInfo(const std::string& versionList);
  static void setTransferVersion();

  // Back to the packaged version: the packaged "version.txt" becomes the document folder's
  // (and its trimmed text "transfered_version.txt"), and the downloaded version list is deleted,
  // so the next file-search decision lets the packaged files win.
  static void CleanHotUpdateStatus();
  static void ResetTrackState() { IsFirstCheck = true; }
  static int CheckCount() { return checkCount_; }
  static void ResetForTests() {
    IsFirstCheck = true;
    checkCount_ = 0;
  }

 private:
  static inline int checkCount_ = 0;
  static inline bool isWindows_ = false;
};

}  // namespace Halvorn
