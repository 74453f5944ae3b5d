/*
 * Runs a list of files through a limited number of parallel transfers, in rounds. Start takes
 * files from the front of Files and launches a Transfer for each; a Transfer reports back through
 * the shared counters, the callbacks and the round's failed list. Once a round has no transfer
 * left, the failed files become the next round's Files. Cancel only sets a flag and aborts the
 * live transfers, and Start notices it on its next pass.
 */
#include "hotupdate/Downloader.h"

#include <algorithm>

#include "core/Log.h"
#include "core/SafePath.h"
#include "hotupdate/DownloadTask.h"
#include "hotupdate/FileVersionList.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

Downloader::Downloader(int32_t maxDownload, std::string writePrefix)
    : MaxDownload(maxDownload), WritePrefix(std::move(writePrefix)) {}

Downloader::Downloader(int32_t maxDownload, std::vector<FileVersion> files, std::function<void(Downloader&)> progress,
                       std::string writePrefix)
    : MaxDownload(maxDownload),
      Files(std::move(files)),
      WritePrefix(std::move(writePrefix)),
      TotalCount(static_cast<int32_t>(Files.size())),
      Progress(std::move(progress)) {}

void Downloader::AddTask(FileVersion file) {
  if (auto why = FileVersionList::Problem(std::vector<FileVersion>{file}); !why.empty()) {
    Log::Error("UpdateRes refused {0}", why);
    return;
  }
  // Read before the file is moved into the list.
  const bool sort = file.Priority > 0;
  TotalSize += file.Size;
  Files.push_back(std::move(file));
  if (sort)
    std::stable_sort(Files.begin(), Files.end(), [](const FileVersion& a, const FileVersion& b) { return a.Priority < b.Priority; });
  ++TotalCount;
}

double Downloader::GetProgress() const {
  // Also avoids a division by zero.
  if (TotalSize <= 0) return 1.0;
  return std::clamp(static_cast<double>(FinishedSize) / static_cast<double>(TotalSize), 0.0, 1.0);
}

void Downloader::Changed() {
  if (Progress) Progress(*this);
}

// The file and path are taken by value because the coroutine outlives the call that started it.
// The failed list belongs to Start's current round and must live until this ends.
Engine::Task<void> Downloader::Transfer(FileVersion file, std::string writeTo, std::vector<FileVersion>* failed) {
  DownloadTask task(file, writeTo);
  // The task lives in this coroutine's frame, so its address stays valid until the erase below,
  // which must come before the frame ends.
  live_.push_back(&task);
  auto start = task.Start([this, &task, &file](int64_t step) {
    Changed();
    if (onFileProgress)
      onFileProgress(file.Name, file.Size > 0 ? static_cast<float>(static_cast<double>(task.DownloadedSize) / file.Size) : 1.f);
    FinishedSize += step;
  });
  co_await start;
  std::erase(live_, &task);
  // Frees the slot that Start took before launching this transfer.
  --downloading;
  if (task.Success) {
    ++FinishedCount;
    Changed();
    if (onFileDownloaded) onFileDownloaded(file.Name);
    co_return;
  }
  // A task counts its whole size as progress by its end, even on failure, so all of it is taken
  // back: a failed file of 500 bytes had added 500. The retry can then count it afresh.
  FinishedSize -= task.DownloadedSize;
  Changed();
  failed->push_back(file);
  if (!task.Aborted) Log::Error("UpdateRes failed: " + file.Name + " err: " + task.Error);
}

void Downloader::Cancel() {
  // Set before the aborts, so that no new transfer begins while the live ones wind down.
  canceled_ = true;
  for (DownloadTask* task : live_) task->Abort();
}

// The job parameter is kept in this coroutine's frame, which holds the shared ownership until
// Start has finished.
Engine::Task<bool> Downloader::Run(std::shared_ptr<Downloader> job, bool daemon) { co_return co_await job->Start(daemon); }

Engine::Task<bool> Downloader::Start(bool daemon) {
  Error.clear();
  if (auto why = FileVersionList::Problem(Files); !why.empty()) {
    Error = "the file list is refused: " + why;
    Log::Error("UpdateRes " + Error);
    co_return false;
  }
  const std::string root = KResourceModule::DocumentPath() + WritePrefix;
  bool first = true;
  while (true) {
    ++Round;
    TotalCount = static_cast<int32_t>(Files.size());
    FinishedCount = 0;
    downloading = 0;
    std::vector<FileVersion> failed;
    // The byte total is taken in the first round only. Later rounds hold just the failed files,
    // and summing those would shrink the total while FinishedSize still counts the finished ones.
    if (first) {
      TotalSize = 0;
      for (const auto& f : Files) TotalSize += f.Size;
      first = false;
    }
    // Declared after the failed list, so it is destroyed first: its transfers hold a pointer to
    // that list.
    std::vector<Engine::Task<void>> running;
    while (true) {
      // At most one transfer is launched per pass, and the frame delay at the bottom spaces the
      // passes.
      if (!canceled_ && !Files.empty() && downloading < MaxDownload) {
        FileVersion file = std::move(Files.front());
        Files.erase(Files.begin());
        ++downloading;
        const auto target = SafePath::Join(root, file.Name);
        if (!target) {  // checked above; a daemon's later file is checked by AddTask
          --downloading;
          failed.push_back(file);
          continue;
        }
        running.push_back(Transfer(std::move(file), *target, &failed));
      }
      // A canceled job still waits here until its aborted transfers have ended.
      if ((Files.empty() || canceled_) && downloading == 0) {
        if (!daemon || canceled_) break;
        // An idle daemon looks for added files once a second, in time that ignores the time scale.
        co_await Engine::Delay(1000, Engine::DelayType::UnscaledDeltaTime);
        continue;
      }
      co_await Engine::DelayFrame(1);
    }
    for (auto& t : running) co_await t;  // all ended already; surfaces what they raised
    if (canceled_) {
      Error = "canceled";
      // Files still holds those never started; the failed ones join them, so the list shows what
      // is left.
      Files.insert(Files.end(), failed.begin(), failed.end());
      co_return false;
    }
    if (FinishedCount == TotalCount) co_return true;
    Log::Warning("UpdateRes not complete! remaining: {0}", TotalCount - FinishedCount);
    if (failed.empty()) co_return true;
    // With MaxRounds at 5, the fifth round is the last.
    if (Round >= MaxRounds) {
      Error = std::to_string(failed.size()) + " files still failing after " + std::to_string(Round) + " rounds, first " +
              failed.front().Name;
      Log::Error("UpdateRes " + Error);
      Files = std::move(failed);  // what is left, for a later job
      co_return false;
    }
    Files = std::move(failed);
    co_await Engine::Delay(1000, Engine::DelayType::UnscaledDeltaTime);
    // A cancel during the pause has no live transfer to abort, so it is checked before another
    // round begins.
    if (canceled_) {
      Error = "canceled";
      co_return false;
    }
  }
}

}  // namespace Halvorn
