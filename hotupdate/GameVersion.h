#pragma once
// The update check. Until the gate and version lists are built, CheckUpdate opens the loading
// screen and goes straight into the game.
namespace Halvorn {

class GameVersion {
 public:
  static inline bool IsFirstCheck = true;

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
