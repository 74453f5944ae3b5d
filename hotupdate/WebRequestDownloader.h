#pragma once
// A resumable downloader whose transfer is watched by a worker thread of its own: the body is
// read in chunks through a pooled buffer, the worker checks it every 10 ms while it is in
// progress and gives up with Timeout once more than the duration has passed since reading began.
// A partial temporary file is resumed like WebFileDownloader's. Nothing in the framework
// constructs it. Start and the finishing step run on the main thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "hotupdate/WebFileDownloader.h"

namespace Halvorn::FileDownloader {

enum class DownloadStatus : int32_t { Success = 0, Progressing = 1, Wait = 2, Failed = 3, Canceled = 4 };

class WebRequestDownloader : public BaseFileDownloader {
 public:
  Engine::Task<void> Start(float duration, Engine::CancellationToken cancelToken) override;
  // Not supported: a downloader of this kind is used once (std::logic_error).
  void Reset() override;

  DownloadStatus Status() const { return status_; }

 private:
  std::atomic<DownloadStatus> status_{DownloadStatus::Wait};
  std::mutex lock_;  // one transfer at a time
};

}  // namespace Halvorn::FileDownloader
