#pragma once
// Downloads one file from a URL into a temporary file beside its target ("<target>.<md5>.tmp"),
// resuming what an earlier attempt left there with "Range: bytes=n-", and moves it into place
// only when its MD5 matches. The transfer runs on the engine's web request; the MD5 check runs on
// the main thread, as a completion handed over through ResMgr::EnqueueDownloadCompletion, and
// Start completes only after it. One instance per download; main thread only.
//
// Outcomes: a transfer that ends with an HTTP status of 400 or more is HttpError (a 416 to a
// ranged request first restarts the file from zero, once); one that fails otherwise (connection,
// time-out, a cut transfer) is Timeout and keeps its partial file for the next attempt; a
// cancellation is Canceled, also keeping it; a wrong or unreadable file is MD5NotMatch and is
// deleted. Whatever the outcome, the download is done when Start completes.
#include <memory>
#include <string>
#include <string_view>

#include "resources/IFileDownloader.h"

namespace Engine {
class WebRequest;
}

namespace Halvorn::FileDownloader {

// Whether `md5` is 32 hexadecimal digits, the only form a file's MD5 may take before it becomes
// part of a path or a URL.
bool IsMd5Text(std::string_view md5);

// A duration in seconds as a request time-out in whole seconds: a positive duration below one
// second still bounds it; 0 or less means none.
int WholeSeconds(float duration);

struct StaticSetting {
  static constexpr const char* TmpSuffix = ".tmp";
  static constexpr float defaultTimeout = 40.f;
};

class BaseFileDownloader : public IFileDownloader {
 public:
  // An MD5 that is not 32 hexadecimal digits can never be matched: the download is done at once
  // with MD5NotMatch and no file is touched.
  void Initialize(const std::string& remotePath, const std::string& localPath, const std::string& fileMD5,
                  bool resumeFromLast) override;
  bool IsDone() const override { return _isDone; }
  bool IsSuccessDone() const override { return _isDone && Error == FileDownloadError::None; }
  FileDownloadError DownloadError() const override { return Error; }

  std::string FileUrl;
  std::string TMPFileLocalPath;
  std::string FileMD5;
  std::string FileLocalPath;
  bool _isDone = false;
  bool ResumeFromLast = false;
  FileDownloadError Error = FileDownloadError::None;

 protected:
  // After a complete transfer: the temporary file replaces the target when its MD5 is right;
  // otherwise (or when it is missing or unreadable) it is deleted and the error is MD5NotMatch.
  void CheckUpdateAfterFinish();
};

class WebFileDownloader : public BaseFileDownloader {
 public:
  Engine::Task<void> Start(float duration, Engine::CancellationToken cancelToken) override;
  void Reset() override {}

 private:
  std::shared_ptr<Engine::WebRequest> _request;  // the transfer running now
};

}  // namespace Halvorn::FileDownloader
