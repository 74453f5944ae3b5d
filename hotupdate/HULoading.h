#pragma once
// The hot-update loading screen. Until the update flow is built this keeps only the screen's
// state (open, tip, progress) and its UI package, which is what the app spine drives.
#include <string>

namespace Halvorn {

class HULoading {
 public:
  static inline bool packageAdded = false;  // the UI package "HotUpdate" was added by Open

  static void Open();
  static void Close();
  static void SetLoadingTip(const std::string& tipKey);
  static void setProgress(double fraction);

  static bool IsOpen() { return open_; }
  static const std::string& LoadingTip() { return tip_; }
  static double Progress() { return progress_; }  // 0..100, as the bar shows it
  static int OpenCount() { return openCount_; }

  static void ResetForTests();

 private:
  static inline bool open_ = false;
  static inline std::string tip_;
  static inline double progress_ = 0;
  static inline int openCount_ = 0;
};

}  // namespace Halvorn
