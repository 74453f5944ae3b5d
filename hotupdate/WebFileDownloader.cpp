/*
 * Carries a download from its first look at the disk to its final error code. Initialize sets the
 * paths, the MD5 and the state the other methods work on, so it has to run first, and it may
 * already finish the download from files it finds. Start then sends requests until one settles the
 * outcome, using the base class for the partial size, the request limits, the error choice and the
 * final MD5 check and move. Error and _isDone together carry the result to the caller.
 */
#include "hotupdate/WebFileDownloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/Log.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "net/NetAnalytics.h"
#include "net/NetworkManager.h"
#include "platform/net/WebRequest.h"
#include "resources/ResMgr.h"

namespace Halvorn::FileDownloader {

namespace {

namespace fs = std::filesystem;

// A regular file at the path itself: a link there is no file of ours.
bool IsFile(const std::string& path) {
  // symlink_status looks at the link instead of its target, and with the error_code a missing path
  // gives false, not an exception.
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

void Remove(const std::string& path) {
  // A file that is absent or cannot be deleted is passed over silently; callers do not learn of
  // it.
  std::error_code ec;
  fs::remove(path, ec);
}

std::string Lower(std::string text) {
  // The unsigned char matters: tolower is undefined for negative values, which a plain char can
  // hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Only the expected digest is lowered, so a match relies on md5file returning lower-case digits.
bool HasMd5(const std::string& path, const std::string& md5) { return Util::md5file(path) == Lower(md5); }

const char* ResultName(Engine::WebRequest::Result result) {
  switch (result) {
    case Engine::WebRequest::Result::ProtocolError: return "ProtocolError";
    case Engine::WebRequest::Result::ConnectionError: return "ConnectionError";
    case Engine::WebRequest::Result::DataProcessingError: return "DataProcessingError";
    default: return "Success";
  }
}

}  // namespace

float EffectiveDuration(float duration) { return duration > 0.f ? duration : StaticSetting::defaultTimeout; }

// The cast drops the fraction: 2.9 becomes 2, 0.4 becomes 0 and is raised to 1, and 0 or -1
// becomes the default of 40.
int WholeSeconds(float duration) { return std::max(1, static_cast<int>(EffectiveDuration(duration))); }

bool IsMd5Text(std::string_view md5) {
  return md5.size() == 32 && std::all_of(md5.begin(), md5.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

void BaseFileDownloader::Initialize(const std::string& remotePath, const std::string& localPath,
                                    const std::string& fileMD5, bool resumeFromLast) {
  FileUrl = remotePath;
  FileLocalPath = localPath;
  FileMD5 = fileMD5;
  // With the MD5 in its name, a partial file is resumed only for the same content; a new MD5 for
  // the same target starts with a file of its own.
  TMPFileLocalPath = localPath + "." + fileMD5 + StaticSetting::TmpSuffix;
  ResumeFromLast = resumeFromLast;
  Error = FileDownloadError::None;
  _isDone = false;
  if (!IsMd5Text(fileMD5)) {
    Log::Error("download of {0} refused: \"{1}\" is not an MD5", localPath, fileMD5);
    Error = FileDownloadError::MD5NotMatch;
    _isDone = true;
    return;
  }
  // A target with the right MD5 ends the download without a request. One with another MD5 is
  // deleted here, before the new content has arrived.
  if (IsFile(FileLocalPath)) {
    if (HasMd5(FileLocalPath, FileMD5)) {
      _isDone = true;
      return;
    }
    Remove(FileLocalPath);
  }
  if (!IsFile(TMPFileLocalPath)) return;
  // The temporary file can already be complete, for instance when the program ended between the
  // transfer and the move. Only the move is left to do then.
  if (HasMd5(TMPFileLocalPath, FileMD5)) {
    std::error_code ec;
    fs::rename(TMPFileLocalPath, FileLocalPath, ec);
    if (!ec) {
      _isDone = true;
      return;
    }
    // The download is not marked done here, so Start will still send a request for it.
    Log::Error("download of {0}: the finished temporary file could not be moved into place: {1}", FileLocalPath,
               ec.message());
  } else if (!ResumeFromLast) {
    Remove(TMPFileLocalPath);
  }
}

void BaseFileDownloader::CheckUpdateAfterFinish() {
  if (!IsFile(TMPFileLocalPath)) {
    Error = FileDownloadError::MD5NotMatch;
    return;
  }
  // Stays false when hashing throws, so an unreadable file takes the same path as a wrong one.
  bool matches = false;
  try {
    matches = HasMd5(TMPFileLocalPath, FileMD5);
  } catch (const std::exception& e) {
    Log::Error("download of {0}: {1}", FileLocalPath, e.what());
  }
  if (!matches) {
    Error = FileDownloadError::MD5NotMatch;
    Remove(TMPFileLocalPath);  // the next attempt starts from zero
    return;
  }
  // The temporary file lies in the target's own directory, so the rename stays within one file
  // system and the target does not appear half written.
  std::error_code ec;
  fs::rename(TMPFileLocalPath, FileLocalPath, ec);  // replaces a file at the target
  if (ec) {
    Log::Error("download of {0}: the file could not be moved into place: {1}", FileLocalPath, ec.message());
    Error = FileDownloadError::MD5NotMatch;
    Remove(TMPFileLocalPath);
  }
}

uint64_t BaseFileDownloader::PartialSize() const {
  std::error_code ec;
  if (!IsFile(TMPFileLocalPath)) return 0;
  const uintmax_t size = fs::file_size(TMPFileLocalPath, ec);
  // On an error file_size returns the largest possible value, so ec has to be checked before the
  // size is used as a range start.
  return ec ? 0 : static_cast<uint64_t>(size);
}

void BaseFileDownloader::Prepare(Engine::WebRequest& request, uint64_t have) const {
  // With nothing on disk no range is asked for, and the server sends the whole file.
  if (have > 0) request.SetRange(have);
  if (FileSize > 0) request.SetMaxBytes(static_cast<uint64_t>(FileSize));
}

// The order of the tests decides the error. A refused certificate comes first, then an overlong
// body, then the status: a 404 is HttpError whatever result came with it. What is left, such as a
// lost connection, becomes Timeout.
FileDownloadError BaseFileDownloader::FailureOf(const Engine::WebRequest::Outcome& outcome) {
  if (outcome.certificateError) return FileDownloadError::CertificateError;
  if (outcome.tooLong) {
    Log::Error("download of {0}: {1}, more than the list's size", FileLocalPath, outcome.error);
    Remove(TMPFileLocalPath);  // not the listed file: nothing of it is worth resuming
    return FileDownloadError::HttpError;
  }
  if (outcome.result == Engine::WebRequest::Result::ProtocolError || outcome.responseCode >= 400)
    return FileDownloadError::HttpError;
  return FileDownloadError::Timeout;
}

Engine::Task<void> WebFileDownloader::Start(float duration, Engine::CancellationToken cancelToken) {
  if (_isDone) co_return;
  using Outcome = Engine::WebRequest::Outcome;
  // Permits a single restart, so the loop sends at most two requests.
  bool restarted = false;
  while (true) {
    // Measured anew on each pass: after a restart the partial file is gone, the size is 0 and no
    // range is sent.
    const uint64_t have = PartialSize();
    auto request = std::make_shared<Engine::WebRequest>(FileUrl);
    request->SetDownloadFile(TMPFileLocalPath, ResumeFromLast);
    request->SetTimeout(WholeSeconds(duration));
    if (have > 0) Log::Info("Current FileSize {0}: {1}", TMPFileLocalPath, have);
    Prepare(*request, have);
    _request = request;
    // A finished transfer is answered on the main thread through the completion hand-off, so the
    // MD5 check below runs there, inside it; a failed one goes back the usual way.
    Engine::TaskCompletionSource<Outcome> answer;
    request->Send([answer](const Outcome& outcome) mutable {
      if (outcome.result == Engine::WebRequest::Result::Success)
        ResMgr::EnqueueDownloadCompletion([answer, outcome]() mutable { answer.TrySetResult(outcome); });
      else
        answer.TrySetResult(outcome);
    });
    Outcome outcome;
    bool canceled = false;
    try {
      // A cancellation throws here while the transfer is still running, which is why the request
      // is aborted below.
      outcome = co_await Engine::AttachExternalCancellation(answer.Task(), cancelToken);
    } catch (const Engine::OperationCanceledException&) {
      canceled = true;
    }
    // Only the member lets go; the local pointer keeps the request alive for the Abort.
    _request.reset();
    if (canceled) {
      request->Abort();
      Error = FileDownloadError::Canceled;
      NetAnalytics::TrackNetworkError("download_dynamic_failed", FileUrl, "operation cancel", "", "", "");
      break;
    }
    // For example, 500 bytes are on disk but the server's file has only 400, so the range starts
    // past its end.
    if (outcome.responseCode == 416 && have > 0 && !restarted) {
      // The partial file does not fit what the server has: start it again from zero.
      Remove(TMPFileLocalPath);
      restarted = true;
      continue;
    }
    if (outcome.result == Engine::WebRequest::Result::Success) {
      CheckUpdateAfterFinish();
      break;
    }
    // This can also delete the partial file, when the body was too long.
    Error = FailureOf(outcome);
    if (Error == FileDownloadError::HttpError) {
      NetAnalytics::TrackDownloadState(ConnState::DownloadFailed, FileUrl, ResultName(outcome.result));
      NetworkManager::AFTrackRequestError(FileUrl, outcome.error, outcome.responseCode, "");
    } else {
      // FailureOf returns only three errors and HttpError is handled above, so anything but a
      // certificate error is a Timeout here.
      const bool certificate = Error == FileDownloadError::CertificateError;
      if (certificate) Log::Error("download of {0}: the certificate was refused: {1}", FileUrl, outcome.error);
      NetAnalytics::TrackDownloadState(ConnState::DownloadFailed, FileUrl, outcome.error);
      NetAnalytics::TrackNetworkError("download_dynamic_failed", FileUrl,
                                      certificate ? outcome.error : "time out " + ValueText::Of(duration), "", "", "");
    }
    break;
  }
  // Set on each way out of the loop, after Error has its final value, since IsSuccessDone reads
  // the two together.
  _isDone = true;
}

}  // namespace Halvorn::FileDownloader
