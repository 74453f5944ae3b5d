// Lua surface of the pre-release downloader (Halvorn.PreReleaseDownloader); its routines run on
// the app component.
#include <map>

#include "hotupdate/GameVersion.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Exposes the downloader to scripts under fixed string names, which scripts depend on, so renaming
// a C++ member must leave its string alone. Only the two complete routines are registered; the
// single steps inside DownloadPreRelease are not, so a script cannot run them out of order. The
// lists Local, InApp and Remote are not exposed either, and IsCurrentVersionFinished answers for
// Local.
void RegisterPreReleaseDownloaderLua() {
  using P = PreReleaseDownloader;
  // New returns a shared_ptr because a member routine keeps only a plain this pointer. Both
  // routine methods therefore pass self to HoldWhileRunning, so the object stays alive when the
  // script drops its reference before the routine ends.
  Lua::Class<P>("Halvorn.PreReleaseDownloader")
      .StaticMethod("New", [](std::optional<std::string> version) { return std::make_shared<P>(version); })
      .StaticProperty("DirName", [] { return std::string(P::DirName); })
      .StaticProperty("DirPath", &P::DirPath)
      .StaticProperty("VersionFilePath", &P::VersionFilePath)
      .StaticProperty("VersionListPath", &P::VersionListPath)
      .StaticProperty("CheckPerFrame", [] { return P::CheckPerFrame; })
      .Field("RemoteVersion", &P::RemoteVersion)
      .Field("LocalVersion", &P::LocalVersion)
      .Field("RemoteVersionListContent", &P::RemoteVersionListContent)
      .Field("NeedDownloadFiles", &P::NeedDownloadFiles)
      .Field("TransferError", &P::TransferError)
      .Method("VersionHostUrl", &P::VersionHostUrl)
      .Method("VersionListUrl", &P::VersionListUrl)
      .Method("NeedDownloadPreRelease", &P::NeedDownloadPreRelease)
      .Method("NeedTransfer", &P::NeedTransfer)
      .Method("IsCurrentVersionFinished", &P::IsCurrentVersionFinished)
      .Method("DelOldData", &P::DelOldData)
      .Method("SetLocalVersion", &P::SetLocalVersion)
      .Method("SetLocalVersionList", &P::SetLocalVersionList)
      .Method("addNewFile", &P::addNewFile)
      .Method("DownloadPreRelease",
              [](const std::shared_ptr<P>& self) { return GameVersion::StartRoutine(HoldWhileRunning(self, self->DownloadPreRelease())); })
      .Method("DoTransfer",
              [](const std::shared_ptr<P>& self) { return GameVersion::StartRoutine(HoldWhileRunning(self, self->DoTransfer())); })
      .StaticMethod("ClearCacheDir", &P::ClearCacheDir)
      .StaticMethod("GetAllFilesToTransfer", &P::GetAllFilesToTransfer);
}

}  // namespace Halvorn
