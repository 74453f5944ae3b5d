#pragma once
// The update check. Until the gate and version lists are built, CheckUpdate opens the loading
// screen and goes straight into the game.
#include <memory>
#include <string>

namespace Halvorn {

class DynamicFileVersionList;

class GameVersion {
 public:
  static inline bool IsFirstCheck = true;
  // The on-demand files' version list that the update check reads; none until then.
  static inline std::shared_ptr<DynamicFileVersionList> DynamicFileVersion;

  static void CheckUpdate();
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
};

}  // namespace Halvorn
