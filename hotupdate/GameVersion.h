#pragma once
// The update check. Until the gate and version lists are built, CheckUpdate opens the loading
// screen and goes straight into the game.
#include <memory>

namespace Halvorn {

class DynamicFileVersionList;

class GameVersion {
 public:
  static inline bool IsFirstCheck = true;
  // The on-demand files' version list that the update check reads; none until then.
  static inline std::shared_ptr<DynamicFileVersionList> DynamicFileVersion;

  static void CheckUpdate();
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
