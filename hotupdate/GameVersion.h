#pragma once
// The update check: at every start and soft restart it opens the loading screen, throws away
// downloads made for an older app package, asks the gate which update applies, and runs one flow
// to its end: enter the game; the update-app alert; pre-download the next version in the
// background (installing it at a later start); or download the new version and restart on it.
// The flows are stepped routines on the app component, so a restart stops them. New files are
// installed through StagedUpdate, so a start never runs a mix of two versions. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hotupdate/FileVersion.h"
#include "hotupdate/Version.h"
#include "platform/engine/Routine.h"

namespace Halvorn {

class DynamicFileVersionList;
class PreReleaseDownloader;

// The gate's decision.
enum class UpdateType : int32_t { NoUpdate = 0, ForceUpdate = 1, PreHotUpdate = 2, HotUpdate = 3 };

class GameVersion {
 public:
  static constexpr int32_t MaxRetryCount = 60;
  // Attempts of a pre-download or pre-release transfer before it is given up for the normal
  // download.
  static constexpr int32_t MaxTransferAttempts = 3;

  static inline Version LocalVersion;
  static inline Version InAppVersion;
  static inline Version RemoteVersion;
  static inline Version PreReleaseVersion;
  // The gate's "isWhiteDevice": the loading screen then shows byte counts instead of percentages.
  static inline bool IsWhiteDevice = false;
  static inline ::Halvorn::UpdateType UpdateType = ::Halvorn::UpdateType::NoUpdate;
  static inline int32_t retryCount = 0;
  static inline std::string Country;  // what the gate reported in this run
  // The on-demand files' version list of this run; none until the game is entered.
  static inline std::shared_ptr<DynamicFileVersionList> DynamicFileVersion;
  static inline std::shared_ptr<PreReleaseDownloader> PreDownloader;
  static inline bool IsFirstCheck = true;

  static void CheckUpdate();
  static void ResetTrackState() { IsFirstCheck = true; }
  // Back to the packaged version: the packaged "version.txt" becomes the document folder's
  // (and its trimmed text "transfered_version.txt"), and the downloaded version list is deleted,
  // so the next file-search decision lets the packaged files win.
  static void CleanHotUpdateStatus();
  // Deletes every downloaded resource except the on-demand ones, then CleanHotUpdateStatus's
  // version reset.
  static void CleanHotUpdateRes();
  // Finishes an install a killed process left (StagedUpdate), before anything reads a resource.
  static void RecoverInterruptedUpdate();

  // Where the CDN serves lists and files: on Windows the top-level "WindowsHotupdateUrl" and the
  // stage in lower case, elsewhere GateConfig::HotUpdateUrl(); then the remote base version.
  static bool IsWindows();
  static std::string VersionHost();
  static std::string VersionHostUrl();
  static std::string VersionListUrl();
  static std::string VersionListUrlForCdn(const std::string& cdnDir);
  static std::string DynamicResVersion() { return LocalVersion.String; }

  // The installed state in the document folder, each file replaced by rename. The list is
  // written before the version, so a device that stops between the two updates again.
  static std::string versionListPath();
  static void SetLocalVersion(const std::string& content);
  static void SetLocalVersionList(const std::string& content);
  static void saveVersionInfo(const std::string& versionList);
  static void setTransferVersion();

  // The steps of the check.
  static void initVars();
  static void checkDelOldRes();
  static void processUpdateCheck();
  // Asks the gate; `handler` gets ("", status) after the answer was applied, or (error, status).
  static void requestUpdateInfo(std::function<void(const std::string&, int64_t)> handler);
  // Applies a gate answer body; "" or why it is not a valid answer.
  static std::string ApplyAnswer(const std::string& body);
  static void OnUpdateInfo(const std::string& error, int64_t status);
  static void processPreReleaseUpdateCheck();
  static Engine::Routine retryCheck();
  static Engine::Routine hotUpdate();
  static Engine::Routine preUpdate();
  static Engine::Routine transferPreHotUpdateFiles(std::string versionList, std::vector<FileVersion> files,
                                                   int32_t attempt = 1, std::vector<std::string> installNames = {});
  // Installs the staged files of the new version with its list, then finishUpdate; a failed
  // install asks the player to retry.
  static Engine::Routine installAndFinish(std::string versionList, std::vector<std::string> stagedNames);
  static void finishUpdate();
  // Whether a text is a version ("1.4.7": three or more "."-separated numbers).
  static bool IsVersionText(const std::string& text);

  static int CheckCount() { return checkCount_; }
  static void ResetForTests();

  // Runs a routine on the app component (logged and dropped without one); whether it started.
  static bool StartRoutine(Engine::Routine routine);

 private:
  static inline int checkCount_ = 0;
  static inline uint64_t checkSerial_ = 0;  // never reset: tells a stale answer from the current one
  static inline bool isWindows_ = false;
};

}  // namespace Halvorn
