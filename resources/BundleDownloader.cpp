/*
 * Turns one queued bundle request into a single-file download and reports the outcome through the
 * item's state. Init gathers the URL, the MD5 and a downloader from the ResMgr::DynamicFiles
 * hooks, has the target path checked and hands all of it to the downloader. A failure on the way
 * ends the item in Error, and a file the downloader already reports as done ends it in Finished.
 * Otherwise the item stays InQueue, and BeginProcess runs the transfer and sets the final state.
 */
#include "resources/BundleDownloader.h"

#include "core/Log.h"
#include "core/SafePath.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

using FileDownloader::FileDownloadError;

void BundleDownloader::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
                            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) {
  BundleQueueItem::Init(source, std::move(cancelToken), priority, isAsync, resultType);
  const ResMgr::DynamicFileSource& files = ResMgr::DynamicFiles;
  // An unset hook leaves its field empty, so a missing hook takes the same Error exits below as an
  // unlisted file.
  if (files.CreateDownloader) downloader = files.CreateDownloader();
  if (files.GetFilePath) _fileUrl = files.GetFilePath(BundleInfo.BundleName);
  if (files.GetFileMd5) _fileMD5 = files.GetFileMd5(BundleInfo.BundleName);
  // Without a URL and an MD5 nothing can be fetched or verified: fail now and leave the disk alone.
  if (!_fileUrl || !_fileMD5) {
    state_ = QueueItemState::Error;
    return;
  }
  if (!downloader) {
    Log::Error("download bundle error no file downloader installed: {0}", *_fileUrl);
    state_ = QueueItemState::Error;
    return;
  }
  // The target must be settled before Initialize, the first call that hands a path to the
  // downloader.
  const std::optional<std::string> target = Target();
  if (!target) {
    state_ = QueueItemState::Error;
    return;
  }
  downloader->Initialize(*_fileUrl, *target, *_fileMD5, true);
  // A size the hook does not know is passed as 0.
  if (files.GetFileSize) downloader->SetFileSize(files.GetFileSize(BundleInfo.BundleName).value_or(0));
  if (downloader->IsSuccessDone()) {
    ResMgr::LogBundleInfo("download bundle exist {0} {1}", BundleInfo.BundleName, BundleInfo.DevicePath);
    state_ = QueueItemState::Finished;
  }
}

// Checks the name first, then resolves DevicePath against the document folder. A missing
// DevicePath also gives none and is logged with the outside-folder text.
std::optional<std::string> BundleDownloader::Target() const {
  const std::string problem = SafePath::Problem(BundleInfo.BundleName);
  std::optional<std::string> target;
  if (problem.empty() && BundleInfo.DevicePath)
    target = SafePath::Within(*BundleInfo.DevicePath, {KResourceModule::DocumentPath()});
  if (!target)
    Log::Error("download bundle refused: {0} -> {1}: {2}", BundleInfo.BundleName, BundleInfo.DevicePath,
               problem.empty() ? "the target lies outside the document folder" : problem);
  return target;
}

Engine::Task<bool> BundleDownloader::BeginProcess(Engine::TimeoutController&) {
  // Init finished every item without a URL, an MD5, a downloader or a safe target.
  state_ = QueueItemState::Processing;
  co_await downloader->Start(DownloadTimeout, CancelToken);
  if (downloader->IsSuccessDone()) {
    state_ = QueueItemState::Finished;
    co_return true;
  }
  // The cause only selects the log text: with None nothing is logged, yet the item still ends in
  // Error.
  switch (downloader->DownloadError()) {
    case FileDownloadError::HttpError: Log::Error("download bundle error http error: {0}", *_fileUrl); break;
    case FileDownloadError::Timeout: Log::Error("download bundle error Request Timeout: {0}", *_fileUrl); break;
    case FileDownloadError::Canceled: Log::Error("download bundle error Request Cancel: {0}", *_fileUrl); break;
    case FileDownloadError::MD5NotMatch: Log::Error("download bundle error md5 not match: {0}", *_fileUrl); break;
    case FileDownloadError::CertificateError:
      Log::Error("download bundle error certificate refused: {0}", *_fileUrl);
      break;
    case FileDownloadError::None: break;
  }
  state_ = QueueItemState::Error;
  co_return false;
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
