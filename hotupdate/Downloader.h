#pragma once
// A download batch: the files of a version list into the document folder (under WritePrefix),
// at most MaxDownload transfers at once, one new transfer started per frame, in list order.
// Files that fail are tried again in further rounds, 1 s apart; a file still failing after
// MaxRounds rounds ends the job with a failure instead of retrying for ever. A list holding a name
// that is no safe relative path, or an MD5 that is not one, is refused whole before anything is
// written. Progress counts files and bytes; a total of 0 bytes reads as done. Cancel ends the job:
// its transfers are aborted and nothing more starts. Main thread; the job must outlive the task
// Start returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotupdate/FileVersion.h"
#include "platform/engine/Task.h"

namespace Halvorn {

class DownloadTask;

class Downloader {
 public:
  Downloader(int32_t maxDownload, std::string writePrefix);
  Downloader(int32_t maxDownload, std::vector<FileVersion> files, std::function<void(Downloader&)> progress,
             std::string writePrefix);

  void OnFileDowloaded(std::function<void(const std::string&)> callback) { onFileDownloaded = std::move(callback); }
  void OnFileProgress(std::function<void(const std::string&, float)> callback) { onFileProgress = std::move(callback); }
  // Appends the file (refused, logged, when its name or MD5 is unsafe); a positive priority
  // re-sorts Files by ascending Priority, keeping the order among equal ones.
  void AddTask(FileVersion file);
  void SetMaxDownload(int32_t limit) { MaxDownload = limit; }

  // Runs the job to its end: true when every file arrived. A daemon job never ends; it waits for
  // files added later.
  Engine::Task<bool> Start(bool daemon);
  // Start on a shared job that the task keeps alive until it ends (a caller that goes away
  // meanwhile, such as a routine stopped by a restart, leaves it finishing safely).
  static Engine::Task<bool> Run(std::shared_ptr<Downloader> job, bool daemon);

  // Aborts the transfers under way and starts no more; Start then ends with false. Main thread.
  void Cancel();
  bool IsCanceled() const { return canceled_; }

  // Cancels its job when it goes away: held by the routine that owns a job, so stopping that
  // routine (a restart) leaves no transfer running on behind it.
  class CancelOnExit {
   public:
    explicit CancelOnExit(std::shared_ptr<Downloader> job) : job_(std::move(job)) {}
    ~CancelOnExit() { job_->Cancel(); }
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;

   private:
    std::shared_ptr<Downloader> job_;
  };

  // FinishedSize over TotalSize, 1 when there is nothing to fetch.
  double GetProgress() const;

  int32_t MaxDownload;
  std::vector<FileVersion> Files;
  std::string WritePrefix;
  int32_t TotalCount = 0;
  int32_t FinishedCount = 0;
  int64_t TotalSize = 0;
  int64_t FinishedSize = 0;
  int32_t downloading = 0;
  int32_t MaxRounds = 5;
  int32_t Round = 0;      // rounds begun so far
  std::string Error;      // why the job failed; empty otherwise
  std::function<void(Downloader&)> Progress;
  std::function<void(const std::string&)> onFileDownloaded;
  std::function<void(const std::string&, float)> onFileProgress;

 private:
  Engine::Task<void> Transfer(FileVersion file, std::string writeTo, std::vector<FileVersion>* failed);
  void Changed();

  bool canceled_ = false;
  std::vector<DownloadTask*> live_;  // the transfers under way
};

}  // namespace Halvorn
