#pragma once
// The hot-update loading screen. It keeps the screen's state (open, tip texts, progress) and its
// UI package; the progress setters and their start-up funnel milestones are here too. Every
// operation on a closed screen does nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Routine.h"

namespace Halvorn {

class HULoading {
 public:
  static inline bool packageAdded = false;  // the UI package "HotUpdate" was added by Open
  // Called after the screen opens, closes, or its tip or progress is set (the host's display).
  static inline std::function<void()> Changed;

  static void Open();
  static void Close();
  static void SetLoadingTip(const std::string& tipKey);
  static void SetLoadingTipUp(const std::string& text);
  static void setProgress(double fraction);
  // A total of 0 reads as complete.
  static void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  static void SetTransferPercent(int32_t transferred, int32_t total);
  static void SetFileCheckPercent(int32_t done, int32_t total);

  // The two alerts on top of the screen; neither is shown while the screen is closed (AlertRetry
  // then never calls its callback). Retry and the close button remove the retry alert and then
  // call the callback.
  static void AlertRetry(const std::string& tips, std::function<void()> callback);
  // Shows AlertRetry(tips), waits frame by frame until the player answers, then runs callback's
  // routine to its end. Ends at once while the screen is closed.
  static Engine::Routine AlertRetryEnumerator(std::string tips, std::function<Engine::Routine()> callback);
  static void AlertUpdateApp();
  // The alert on screen: its content ("" when none), and a tap on one of its buttons by child
  // name ("btnLeft", "btnRight", "btnClose"); false when there is no alert or no such button.
  static const std::string& AlertContent() { return alertContent_; }
  static bool ClickAlertButton(const std::string& childName);

  static std::string formatPercent(float percent);
  static std::string formatSize(float download, float total);
  // Reports "resource_update_{0}per" for each tenth reached since the screen opened, once each.
  static void reportProgress(std::map<int32_t, bool>& reported, float progress);
  static inline std::map<int32_t, bool> reported;

  static bool IsOpen() { return open_; }
  static const std::string& LoadingTip() { return tip_; }
  static const std::string& LoadingTipUp() { return tipUp_; }
  static double Progress() { return progress_; }  // 0..100, as the bar shows it
  static int OpenCount() { return openCount_; }

  static void ResetForTests();

 private:
  static inline bool open_ = false;
  static inline std::string tip_;
  static inline std::string tipUp_;
  static inline double progress_ = 0;
  static inline int openCount_ = 0;
  static inline std::string alertContent_;
  static inline std::map<std::string, std::function<void()>> alertButtons_;
};

}  // namespace Halvorn
