#pragma once
// Downloads one file from a URL into a temporary file beside its target ("<target>.<md5>.tmp"),
// resuming what an earlier attempt left there with "Range: bytes=n-", and moves it into place
// only when its MD5 matches. The transfer runs on the engine's web request; the MD5 check runs on
// the main thread, as a completion handed over through ResMgr::EnqueueDownloadCompletion, and
// Start completes only after it. One instance per download; main thread only.
//
// Only a 200, or a 206 that starts where the partial file ends, is the file's content. Outcomes:
// any other answer (an HTTP status of 400 or more, 204, 304, a redirect without a location, a 206
// elsewhere) is HttpError and keeps the partial file (a 416 to a ranged request first restarts
// the file from zero, once); a body longer than the list's size (SetFileSize) is HttpError and
// drops what it wrote; a refused certificate is CertificateError; a transfer that fails otherwise
// (connection, time-out, a cut transfer) is Timeout and keeps its partial file for the next
// attempt; a cancellation is Canceled, also keeping it; a wrong or unreadable file is MD5NotMatch
// and is deleted. Whatever the outcome, the download is done when Start completes. A link at the
// temporary file's name is never followed (the transfer fails), and a link at the target is
// replaced, never read as the finished file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/WebRequest.h"
#include "resources/IFileDownloader.h"

namespace Halvorn::FileDownloader {

// Whether `md5` is 32 hexadecimal digits, the only form a file's MD5 may take before it becomes
// part of a path or a URL.
bool IsMd5Text(std::string_view md5);

// A duration in seconds as a request time-out in whole seconds: a positive duration below one
// second still bounds it; 0 or less is the default time-out (StaticSetting::defaultTimeout),
// never none.
int WholeSeconds(float duration);
float EffectiveDuration(float duration);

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
  void SetFileSize(int64_t bytes) override { FileSize = bytes > 0 ? bytes : 0; }

  std::string FileUrl;
  std::string TMPFileLocalPath;
  std::string FileMD5;
  std::string FileLocalPath;
  bool _isDone = false;
  bool ResumeFromLast = false;
  FileDownloadError Error = FileDownloadError::None;
  int64_t FileSize = 0;  // from the list; 0 when unknown

 protected:
  // After a complete transfer: the temporary file replaces the target when its MD5 is right;
  // otherwise (or when it is missing or unreadable) it is deleted and the error is MD5NotMatch.
  void CheckUpdateAfterFinish();
  // The bytes of the partial temporary file (0 when there is none, or a link is there).
  uint64_t PartialSize() const;
  // Asks for the rest of the partial file (`have` bytes) and bounds the content by FileSize.
  void Prepare(Engine::WebRequest& request, uint64_t have) const;
  // The error of a transfer that did not deliver the content: CertificateError, HttpError (the
  // server's answer was refused; an overlong body is dropped) or Timeout.
  FileDownloadError FailureOf(const Engine::WebRequest::Outcome& outcome);
};

class WebFileDownloader : public BaseFileDownloader {
 public:
  Engine::Task<void> Start(float duration, Engine::CancellationToken cancelToken) override;
  void Reset() override {}

 private:
  std::shared_ptr<Engine::WebRequest> _request;  // the transfer running now
};

}  // namespace Halvorn::FileDownloader
