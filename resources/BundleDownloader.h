#pragma once
// The download-queue item that fetches one on-demand file ("dynamicres/...") into the document
// folder and verifies it: the download stage of a dynamic bundle record and
// ResMgr::DownloadDynamicFile. The URL and MD5 come from the dynamic file version list, the
// transfer (resuming, time-out, MD5 check on the main thread) from the single-file downloader,
// both through ResMgr::DynamicFiles. A file already in place with the right MD5 finishes inside
// Init, with no request; so does a file the list does not know, as a failure that touches no
// file. Downloads are only ever asynchronous, so Touch does nothing. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "resources/BundleQueueItem.h"
#include "resources/IFileDownloader.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class BundleDownloader : public BundleQueueItem {
 public:
  // Seconds one transfer may take.
  static inline float DownloadTimeout = 40.f;

  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;

  std::optional<std::string> _fileUrl;
  std::optional<std::string> _fileMD5;
  std::unique_ptr<FileDownloader::IFileDownloader> downloader;

 private:
  // The target path when it is a safe place in the document folder; none (logged) otherwise.
  std::optional<std::string> Target() const;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
