#pragma once
// The hot-update loading screen: the UI package "HotUpdate"'s screen on the UI root, with its
// background, hero and rain, logo, progress bar, two text lines, customer-service button and
// privacy link, and the retry and update-app alerts on top. Every operation on a closed screen
// does nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hotupdate/UI_Alert.h"
#include "hotupdate/UI_HotUpdate.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace Halvorn {

class HULoading {
 public:
  static inline std::shared_ptr<HotUpdate::UI_HotUpdate> ins;  // the open screen; null when closed
  static inline bool packageAdded = false;  // the UI package "HotUpdate" was added by Open
  static inline Engine::Ref<Engine::GameObject> _effObj;    // the progress bar's sparkle
  static inline Engine::Ref<Engine::GameObject> _spineObj;  // the hero
  // Called after the screen opens, closes, or its tip, progress or alerts change (the host's display).
  static inline std::function<void()> Changed;

  static void Open();
  // Shows the channel's background in _bg when it loads.
  static void UpdateSplash();
  static void Close();
  static void SetLoadingTip(const std::string& tipKey);
  static void SetLoadingTipUp(const std::string& text);
  // Fractions outside 0..1 read as the nearest end and NaN as 0, here and in the percent label
  // and the milestones.
  static void setProgress(double fraction);
  // A total of 0 reads as complete.
  static void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  static void SetTransferPercent(int32_t transferred, int32_t total);
  static void SetFileCheckPercent(int32_t done, int32_t total);
  // The hero and rain, a frame later the progress bar's sparkle (when the screen is still open).
  static Engine::Routine PlayLoadEffect();

  static constexpr float NoScreenRetrySeconds = 2.f;
  // The two alerts on top of the screen; neither is shown while the screen is closed (AlertRetry
  // then never calls its callback), except when Open could not make the screen: then each retry
  // alert is logged and answered Retry after NoScreenRetrySeconds, so the update never stalls
  // in silence. Retry and the close button remove the retry alert and then call the callback;
  // "Contact GM" opens the customer-service conversation. A retry alert on screen is reused: it
  // takes the new text and callback, and the one it replaces is dropped.
  static void AlertRetry(const std::string& tips, std::function<void()> callback);
  // Shows AlertRetry(tips), waits frame by frame until the player answers, then runs callback's
  // routine to its end. Ends at once while the screen is closed (without a screen: answered
  // Retry, as AlertRetry), or when its alert is taken over by a later AlertRetry or closed under it.
  static Engine::Routine AlertRetryEnumerator(std::string tips, std::function<Engine::Routine()> callback);
  // "Update" opens the store page, "Contact GM" the conversation; closing it quits the app.
  static void AlertUpdateApp();
  // The topmost alert on screen (null when none), its content ("" when none), and a tap on one
  // of its buttons by child name ("btnLeft", "btnRight", "btnClose"); false when there is no
  // alert or no such visible button.
  static std::shared_ptr<HotUpdate::UI_Alert> CurrentAlert();
  static const std::string& AlertContent();
  static bool ClickAlertButton(const std::string& childName);

  static std::string formatPercent(float percent);
  static std::string formatSize(float download, float total);
  // Reports "resource_update_{0}per" for each tenth reached since the screen opened, once each.
  static void reportProgress(std::map<int32_t, bool>& reported, float progress);
  static inline std::map<int32_t, bool> reported;

  static bool IsOpen() { return ins != nullptr; }
  // Whether the last Open could not make the screen (until Close).
  static bool WithoutScreen() { return noScreen_; }
  static const std::string& LoadingTip();    // the lower line's text ("" when closed)
  static const std::string& LoadingTipUp();  // the upper line's text
  static double Progress();           // 0..100, as the bar shows it
  static int OpenCount() { return openCount_; }

  static void ResetForTests();

 private:
  static std::shared_ptr<HotUpdate::UI_Alert> NewAlert(const std::string& content);
  static void RemoveAlert(std::shared_ptr<HotUpdate::UI_Alert>& alert);
  static void ReleaseLoaded();

  static inline int openCount_ = 0;
  static inline bool noScreen_ = false;
  static inline std::shared_ptr<HotUpdate::UI_Alert> retryAlert_;
  static inline std::shared_ptr<HotUpdate::UI_Alert> updateAlert_;
  static inline int retryGeneration_ = 0;  // which AlertRetry the retry alert answers
  static inline std::string splashTexture_;              // the background that was loaded
  static inline std::vector<std::string> loadedTemplates_;  // templates PlayLoadEffect loaded
};

}  // namespace Halvorn
