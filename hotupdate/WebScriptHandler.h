#pragma once
// A resumable downloader over the streaming ranged handler (DownloadHandlerFileRange): the same
// contract as WebFileDownloader, with the speed and progress of the transfer readable while it
// runs. Nothing in the framework constructs it. Main thread.
#include <memory>

#include "hotupdate/DownloadHandlerFileRange.h"
#include "hotupdate/WebFileDownloader.h"

namespace Halvorn::FileDownloader {

class WebScriptHandler : public BaseFileDownloader {
 public:
  Engine::Task<void> Start(float duration, Engine::CancellationToken cancelToken) override;
  void Reset() override {}

  float GetProgress() const { return handler_ ? handler_->GetProgress() : (_isDone && Error == FileDownloadError::None ? 1.f : 0.f); }
  float DownloadSpeed() const { return handler_ ? handler_->DownloadSpeed() : 0.f; }

 private:
  std::unique_ptr<DownloadHandlerFileRange> handler_;
};

}  // namespace Halvorn::FileDownloader
