// Lua surface of Version, FileVersion and FileVersionList.
#include "hotupdate/Downloader.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/Version.h"
#include "platform/lua/Class.h"
#include "platform/lua/Function.h"

namespace Halvorn {

namespace {

// Entries by name as a Lua table of FileVersion values.
std::map<std::string, FileVersion> Sorted(std::unordered_map<std::string, FileVersion> entries) {
  // The parameter is the function's own copy when a member map is passed in, so moving the values
  // out leaves the list's map intact, and changes to the result do not reach the list.
  return {std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end())};
}

// StaticField is given the addresses of these strings, so they live at namespace scope; locals of
// RegisterVersionLua would be gone when it returns.
const std::string versionFileName = Version::VersionFileName, versionListFileName = Version::VersionListFileName,
                  transferedVersionFileName = Version::TransferedVersionFileName;

}  // namespace

// Wraps a routine so that its object outlives it. The owner is a coroutine parameter and so is
// kept in the coroutine frame while the inner routine runs, even if Lua drops its last reference
// meanwhile. The void pointer lets one wrapper serve owners of different types.
Engine::Routine HoldWhileRunning(std::shared_ptr<void> owner, Engine::Routine routine) {
  co_yield std::move(routine);
  // Reached only when the inner routine has ended; the object is let go here, without waiting for
  // the frame to be destroyed.
  owner.reset();
}

void RegisterVersionLua() {
  // Three comparison metamethods are enough: Lua gets ~= by negating __eq, and > and >= by
  // swapping the operands of __lt and __le. They compare the numbers, not String, so "1.4" equals
  // "1.4.0".
  Lua::Class<Version>("Halvorn.Version")
      .Constructor<>()
      .Constructor<std::optional<std::string>>()
      .Field("String", &Version::String)
      .Field("Main", &Version::Main)
      .Field("Sub", &Version::Sub)
      .Field("Fix", &Version::Fix)
      .StaticField("VersionFileName", &versionFileName)
      .StaticField("VersionListFileName", &versionListFileName)
      .StaticField("TransferedVersionFileName", &transferedVersionFileName)
      .Method("ToString", &Version::ToString)
      .Property("isZero", &Version::isZero)
      .StaticMethod("GetLocalVersion", &Version::GetLocalVersion)
      .StaticMethod("GetInAppVersion", &Version::GetInAppVersion)
      .MetaMethod("__eq", [](const Version& a, const Version& b) { return a == b; })
      .MetaMethod("__lt", [](const Version& a, const Version& b) { return a < b; })
      .MetaMethod("__le", [](const Version& a, const Version& b) { return a <= b; })
      .MetaMethod("__tostring", &Version::ToString);

  Lua::Class<FileVersion>("Halvorn.FileVersion")
      .Constructor<>()
      .Field("Name", &FileVersion::Name)
      .Field("Url", &FileVersion::Url)
      .Field("MD5", &FileVersion::MD5)
      .Field("Size", &FileVersion::Size)
      .Field("Priority", &FileVersion::Priority);

  using L = FileVersionList;
  // Instances come from New as shared pointers because the routine methods below take a shared
  // self and pass it on to HoldWhileRunning.
  Lua::Class<FileVersionList>("Halvorn.FileVersionList")
      .StaticMethod("New", [](std::optional<std::string> dir, std::optional<bool> compare) {
        return std::make_shared<L>(dir.value_or(""), compare.value_or(false));
      })
      .StaticProperty("CheckPerFrame", [] { return L::CheckPerFrame; })
      .Property("InApp", [](const L& l) { return Sorted(l.InApp); })
      .Property("Remote", [](const L& l) -> std::optional<std::map<std::string, FileVersion>> {
        // No remote list is kept apart from an empty one: the first gives no value, the second an
        // empty table.
        if (!l.Remote) return std::nullopt;
        return Sorted(*l.Remote);
      })
      .Field("RemoteVersionListContent", &L::RemoteVersionListContent)
      .Field("NeedDownloadFiles", &L::NeedDownloadFiles)
      .Field("AllDownloadFiles", &L::AllDownloadFiles)
      .Field("CompareHotUpdatedFiles", &L::CompareHotUpdatedFiles)
      .Field("downloadDir", &L::downloadDir)
      .Field("Error", &L::Error)
      .Method("initLocal", &L::initLocal)
      .Method("checkFileMD5", &L::checkFileMD5)
      .Method("addNewFile", &L::addNewFile)
      // The routines run on the app component; the list stays alive until they end.
      .Method("Prepare", [](const std::shared_ptr<L>& self) { return GameVersion::StartRoutine(HoldWhileRunning(self, self->Prepare())); })
      .Method("syncRemote", [](const std::shared_ptr<L>& self) { return GameVersion::StartRoutine(HoldWhileRunning(self, self->syncRemote())); })
      .Method("genDownloadList",
              [](const std::shared_ptr<L>& self) { return GameVersion::StartRoutine(HoldWhileRunning(self, self->genDownloadList())); })
      .Method("Download", [](const std::shared_ptr<L>& self, std::optional<Lua::Function> onProgress,
                             std::optional<Lua::Function> onFinish, std::optional<int32_t> most) {
        // Both callbacks stay empty std::functions when Lua passes none. Otherwise each closure
        // holds its own copy of the Lua function, since the routine goes on after this call has
        // returned.
        std::function<void(Downloader&)> progress;
        if (onProgress) progress = [fn = *onProgress](Downloader& job) { fn.Call<void>(job.GetProgress(), job.FinishedSize, job.TotalSize); };
        std::function<void()> finish;
        if (onFinish) finish = [fn = *onFinish] { fn.Call<void>(); };
        // Without a third argument from Lua, 5 is passed as the limit.
        return GameVersion::StartRoutine(HoldWhileRunning(self, self->Download(progress, finish, most.value_or(5))));
      })
      .StaticMethod("ParseVersionListText", [](const std::string& content, std::optional<std::string> host) {
        return Sorted(FileVersionList::ParseVersionListText(content, host.value_or("")));
      })
      .StaticMethod("parse", [](std::optional<std::string> host, const std::string& content) {
        // The same parser as ParseVersionListText with the arguments the other way round: here the
        // host comes first and may be nil, there it comes last and may be left out.
        return Sorted(FileVersionList::ParseVersionListText(content, host.value_or("")));
      })
      .StaticProperty("versionListPath", &FileVersionList::versionListPath);
}

}  // namespace Halvorn
