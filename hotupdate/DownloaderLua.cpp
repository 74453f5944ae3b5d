// Lua surface of the download batch (Halvorn.Downloader, Halvorn.DownloadTask). Start returns a
// task object that Lua awaits; the job stays alive while its task runs.
#include <memory>

#include "hotupdate/DownloadTask.h"
#include "hotupdate/Downloader.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/Class.h"
#include "platform/lua/Function.h"
#include "platform/lua/TaskObject.h"

namespace Halvorn {

namespace {

// The job's own task, holding the job until it ends.

template <class... A>
std::function<void(A...)> Wrap(std::optional<Lua::Function> fn) {
  // A missing or nil Lua function becomes an empty std::function. The downloader tests its
  // callbacks before calling them, so passing nil from Lua also removes one set earlier.
  if (!fn || fn->IsNil()) return {};
  return [fn = std::move(*fn)](A... args) {
    // The callback may outlast the Lua function it holds, so it is skipped once that function is
    // no longer alive.
    if (fn.IsAlive()) fn.Call<void>(args...);
  };
}

}  // namespace

// Binds both classes to Lua. Functions coming from Lua pass through Wrap, except the progress
// callback of New, which needs the job itself as its argument.
void RegisterDownloaderLua() {
  using D = Downloader;
  // New has two forms, told apart by their arguments: an empty job to be filled through AddTask,
  // or one that starts with a file list and a progress callback.
  Lua::Class<Downloader>("Halvorn.Downloader")
      .StaticMethod("New", [](int32_t most, std::string prefix) { return std::make_shared<D>(most, std::move(prefix)); })
      .StaticMethod("New", [](int32_t most, std::vector<FileVersion> files, std::optional<Lua::Function> progress,
                              std::string prefix) {
        // Built without a callback first, because the closure below needs a weak pointer to the
        // finished job.
        auto job = std::make_shared<D>(most, std::move(files), nullptr, std::move(prefix));
        if (progress && !progress->IsNil())
          job->Progress = [fn = std::move(*progress), weak = std::weak_ptr<D>(job)](D&) {
            // Lua receives the job as a shared object rather than the plain reference, which is
            // ignored; nothing is called once the job is gone.
            if (auto self = weak.lock(); self && fn.IsAlive()) fn.Call<void>(self);
          };
        return job;
      })
      .Field("MaxDownload", &D::MaxDownload)
      .Field("Files", &D::Files)
      .Field("WritePrefix", &D::WritePrefix)
      .Field("TotalCount", &D::TotalCount)
      .Field("FinishedCount", &D::FinishedCount)
      .Field("TotalSize", &D::TotalSize)
      .Field("FinishedSize", &D::FinishedSize)
      .Field("MaxRounds", &D::MaxRounds)
      .Property("Error", [](const D& d) { return d.Error; })
      .Property("downloading", [](const D& d) { return d.downloading; })
      .Method("OnFileDowloaded", [](D& d, std::optional<Lua::Function> fn) { d.OnFileDowloaded(Wrap<const std::string&>(std::move(fn))); })
      .Method("OnFileProgress", [](D& d, std::optional<Lua::Function> fn) {
        // Lua gets the file name and the fraction done, which is 1 for a file of size 0.
        d.OnFileProgress(Wrap<const std::string&, float>(std::move(fn)));
      })
      .Method("AddTask", &D::AddTask)
      .Method("SetMaxDownload", &D::SetMaxDownload)
      .Method("GetProgress", &D::GetProgress)
      .Method("Start", [](const std::shared_ptr<D>& self, std::optional<bool> daemon) { return Downloader::Run(self, daemon.value_or(false)); });

  Lua::Class<DownloadTask>("Halvorn.DownloadTask")
      .Constructor<>()
      .Field("RemoteFile", &DownloadTask::RemoteFile)
      .Field("WriteTo", &DownloadTask::WriteTo)
      .Field("DownloadedSize", &DownloadTask::DownloadedSize)
      .Field("Success", &DownloadTask::Success)
      .Field("Error", &DownloadTask::Error)
      .Method("Start", [](DownloadTask& t, std::optional<Lua::Function> progress) { return t.Start(Wrap<int64_t>(std::move(progress))); })
      .StaticMethod("WriteFile", &DownloadTask::WriteFile)
      .StaticMethod("CheckFile", &DownloadTask::CheckFile);
}

}  // namespace Halvorn
