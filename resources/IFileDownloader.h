#pragma once
// The single-file downloader contract: one download of one file from a URL to a local path,
// resuming a partial temporary file ("<target>.<md5>.tmp") from an earlier attempt and accepting
// the file only when its MD5 matches. The resource side's on-demand download item uses it; the
// hot-update side implements it (WebFileDownloader) and installs a factory (ResMgr::DynamicFiles),
// since it sits above the resources. One instance per download; main thread only.
#include <cstdint>
#include <string>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"

namespace Halvorn::FileDownloader {

// CertificateError: the server's certificate was refused (retrying will not help).
enum class FileDownloadError : int32_t { None = 0, HttpError = 1, Timeout = 2, Canceled = 3, MD5NotMatch = 4, CertificateError = 5 };

class IFileDownloader {
 public:
  virtual ~IFileDownloader() = default;
  // Stores the request and inspects what is on disk: a target with the right MD5, or a temporary
  // file with it (moved into place), makes the download done at once; a target with another MD5
  // is deleted; a wrong temporary file is kept only for resuming.
  virtual void Initialize(const std::string& remotePath, const std::string& localPath, const std::string& fileMD5,
                          bool resumeFromLast) = 0;
  // One transfer bounded by `duration` seconds; completes once the outcome is known (the MD5 of a
  // finished transfer is checked on the main thread first). Ends early with `cancelToken`.
  virtual Engine::Task<void> Start(float duration, Engine::CancellationToken cancelToken) = 0;
  virtual void Reset() = 0;
  // The file's size as its list gives it, set before Start: the transfer never writes more.
  // 0 (the default) when it is not known.
  virtual void SetFileSize(int64_t bytes) = 0;
  virtual bool IsDone() const = 0;
  virtual bool IsSuccessDone() const = 0;
  virtual FileDownloadError DownloadError() const = 0;
};

}  // namespace Halvorn::FileDownloader
