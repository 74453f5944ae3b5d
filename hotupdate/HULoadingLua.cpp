// Lua surface of the loading screen (Halvorn.HULoading): all static; constructible without state.
#include "hotupdate/HULoading.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterHULoadingLua() {
  using H = HULoading;
  Lua::Class<H>("Halvorn.HULoading")
      .Constructor<>()
      .StaticField("packageAdded", &H::packageAdded)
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
