// Lua surface of the update check (Halvorn.GameVersion, Halvorn.UpdateType): every field
// readable and writable, the check and its resets, the addresses and the installed files.
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Binds script names straight to the static members, so a write from Lua changes the same state
// that the running check reads. The address methods use RemoteVersion and are meaningful after an
// answer has set it.
void RegisterGameVersionLua() {
  // The numbers are written out by hand and have to stay equal to the C++ enum, because
  // ApplyAnswer casts the gate's number to the same values.
  Lua::Enum<UpdateType>("Halvorn.UpdateType",
                        {{"NoUpdate", 0}, {"ForceUpdate", 1}, {"PreHotUpdate", 2}, {"HotUpdate", 3}});
  using GV = GameVersion;
  // The flow routines, the answer handling and the test reset are not bound; scripts start a check
  // through CheckUpdate. A constructed object carries no state of its own, since the bound data is
  // static. Replacing DynamicFileVersion or PreDownloader from a script releases the share that
  // GameVersion held.
  Lua::Class<GameVersion>("Halvorn.GameVersion")
      .Constructor<>()
      .StaticField("LocalVersion", &GV::LocalVersion)
      .StaticField("InAppVersion", &GV::InAppVersion)
      .StaticField("RemoteVersion", &GV::RemoteVersion)
      .StaticField("PreReleaseVersion", &GV::PreReleaseVersion)
      .StaticField("IsWhiteDevice", &GV::IsWhiteDevice)
      .StaticField("UpdateType", &GV::UpdateType)
      .StaticField("retryCount", &GV::retryCount)
      .StaticField("Country", &GV::Country)
      .StaticField("DynamicFileVersion", &GV::DynamicFileVersion)
      .StaticField("PreDownloader", &GV::PreDownloader)
      .StaticField("IsFirstCheck", &GV::IsFirstCheck)
      .StaticMethod("CheckUpdate", &GV::CheckUpdate)
      .StaticMethod("ResetTrackState", &GV::ResetTrackState)
      .StaticMethod("CleanHotUpdateStatus", &GV::CleanHotUpdateStatus)
      .StaticMethod("CleanHotUpdateRes", &GV::CleanHotUpdateRes)
      .StaticMethod("IsWindows", &GV::IsWindows)
      .StaticMethod("VersionHost", &GV::VersionHost)
      .StaticMethod("VersionHostUrl", &GV::VersionHostUrl)
      .StaticMethod("VersionListUrl", &GV::VersionListUrl)
      .StaticMethod("VersionListUrlForCdn", &GV::VersionListUrlForCdn)
      .StaticMethod("DynamicResVersion", &GV::DynamicResVersion)
      .StaticMethod("versionListPath", &GV::versionListPath)
      .StaticMethod("SetLocalVersion", &GV::SetLocalVersion)
      .StaticMethod("SetLocalVersionList", &GV::SetLocalVersionList)
      .StaticMethod("saveVersionInfo", &GV::saveVersionInfo)
      .StaticMethod("setTransferVersion", &GV::setTransferVersion);
}

}  // namespace Halvorn
