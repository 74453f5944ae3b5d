// Lua surface of the loading screen (Halvorn.HULoading): all static; constructible without state.
// The stepped routines AlertRetryEnumerator (with a plain callback) and PlayLoadEffect start on
// the app component.
#include "core/AppEntry.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/engine/Component.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

// Lua hands plain functions; a stepped routine of one step runs one.
Engine::Routine Once(std::function<void()> fn) {
  if (fn) fn();
  co_return;
}

// Stepped routines started from Lua run on the app component, as the update flow's do.
void StartOnApp(Engine::Routine routine) {
  if (auto* app = AppEntry::Current())
    if (auto* host = app->RoutineHost()) host->StartCoroutine(std::move(routine));
}

}  // namespace

void RegisterHULoadingLua() {
  using H = HULoading;
  Lua::Class<H>("Halvorn.HULoading")
      .Constructor<>()
      .StaticField("packageAdded", &H::packageAdded)
      .StaticField("ins", &H::ins)
      .StaticMethod("UpdateSplash", &H::UpdateSplash)
      .StaticMethod("AlertRetry", &H::AlertRetry)
      .StaticMethod("AlertRetryEnumerator",
                    [](const std::string& tips, std::optional<std::function<void()>> callback) {
                      StartOnApp(H::AlertRetryEnumerator(tips, [callback]() { return Once(callback.value_or(nullptr)); }));
                    })
      .StaticMethod("AlertUpdateApp", &H::AlertUpdateApp)
      .StaticMethod("CurrentAlert", &H::CurrentAlert)
      .StaticMethod("AlertContent", &H::AlertContent)
      .StaticMethod("ClickAlertButton", &H::ClickAlertButton)
      .StaticMethod("PlayLoadEffect", [] { StartOnApp(H::PlayLoadEffect()); })
      .StaticMethod("reportProgress", [](const std::map<int32_t, bool>& reported, float progress) {
        auto copy = reported;
        H::reportProgress(copy, progress);
        return copy;
      })
      .StaticMethod("Open", &H::Open)
      .StaticMethod("Close", &H::Close)
      .StaticMethod("SetLoadingTipUp", &H::SetLoadingTipUp)
      .StaticMethod("SetLoadingTip", &H::SetLoadingTip)
      .StaticMethod("setProgress", &H::setProgress)
      .StaticMethod("SetLoadingPercent", &H::SetLoadingPercent)
      .StaticMethod("SetTransferPercent", &H::SetTransferPercent)
      .StaticMethod("SetFileCheckPercent", &H::SetFileCheckPercent)
      .StaticMethod("formatPercent", &H::formatPercent)
      .StaticMethod("formatSize", &H::formatSize)
      .StaticMethod("IsOpen", &H::IsOpen)
      .StaticMethod("Progress", &H::Progress);
}

}  // namespace Halvorn
