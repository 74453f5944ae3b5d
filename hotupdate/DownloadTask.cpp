#include "hotupdate/DownloadTask.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <unordered_set>

#include "core/Log.h"
#include "core/Util.h"
#include "hotupdate/WebFileDownloader.h"
#include "net/ConnState.h"
#include "net/NetAnalytics.h"
#include "platform/net/WebRequest.h"

namespace Halvorn {

namespace {

namespace fs = std::filesystem;
using Engine::WebRequest;

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string TempOf(const std::string& path, const std::string& md5) {
  return path + "." + md5 + FileDownloader::StaticSetting::TmpSuffix;
}

// The checked temporary file becomes the target; false (logged) when it cannot.
bool MoveIntoPlace(const std::string& temp, const std::string& target) {
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) return true;
  Log::Error("Write file failed: {0}, {1}", target, ec.message());
  Remove(temp);
  return false;
}

// The file's MD5; none when it is not there, "" when it cannot be read. Any thread.
std::optional<std::string> Digest(const std::string& path) {
  try {
    return Util::md5fileIfPresent(path);
  } catch (const std::exception&) {
    return std::string();
  }
}

bool Verdict(const std::string& path, const std::optional<std::string>& digest, const std::string& md5) {
  if (!digest) {
    Log::Error("Write file failed: {0}, file not found", path);
    return false;
  }
  if (digest->empty() || *digest != md5) {
    Log::Error("Write file failed: {0}, md5 not match", path);
    return false;
  }
  return true;
}

// The temporary files some live request still writes or checks. Main thread.
std::unordered_set<std::string>& HeldTemps() {
  static std::unordered_set<std::string> held;
  return held;
}

// A claim on a temporary file, shared by the task and its request's completion: the file is let go
// once both are done with it, whichever is last (the completion ends on the worker thread).
struct TempHold {
  explicit TempHold(std::string p) : path(std::move(p)) { HeldTemps().insert(path); }
  ~TempHold() {
    Engine::detail::RunOnMainThread([path = std::move(path)] { HeldTemps().erase(path); });
  }
  std::string path;
};

}  // namespace

bool DownloadTask::CheckFile(const std::string& path, const std::string& md5) { return Verdict(path, Digest(path), md5); }

bool DownloadTask::WriteFile(const std::string& path, const std::string& bytes, const std::string& md5) {
  const std::string temp = TempOf(path, md5);
  Util::WriteFile(temp, bytes, false);
  if (!CheckFile(temp, md5)) {
    Remove(temp);
    return false;
  }
  return MoveIntoPlace(temp, path);
}

void DownloadTask::Abort() {
  Aborted = true;
  if (request_) request_->Abort();
}

Engine::Task<void> DownloadTask::Start(std::function<void(int64_t)> onProgress) {
  const std::string temp = TempOf(WriteTo, RemoteFile.MD5);
  while (HeldTemps().count(temp) && !Aborted) co_await Engine::DelayFrame(1);
  if (Aborted) {
    Error = "aborted";
    DownloadedSize = RemoteFile.Size;
    if (onProgress) onProgress(RemoteFile.Size);
    co_return;
  }
  auto hold = std::make_shared<TempHold>(temp);
  auto request = request_ = std::make_shared<WebRequest>(RemoteFile.Url);
  request->SetDownloadFile(temp, false);
  if (RemoteFile.Size > 0) request->SetMaxBytes(static_cast<uint64_t>(RemoteFile.Size));  // the list's size bounds it
  request->SetTimeout(TimeoutSeconds);
  request->SetLowSpeedLimit(LowSpeedLimit, LowSpeedTime);
  Engine::TaskCompletionSource<WebRequest::Outcome> answer;
  request->Send([answer, hold](const WebRequest::Outcome& o) mutable {
    answer.TrySetResult(o);
    hold.reset();
  });
  // A frame destroyed mid-transfer must not leave the request writing on.
  struct AbortOnExit {
    std::shared_ptr<WebRequest> request;
    ~AbortOnExit() { request->Abort(); }
  } abortOnExit{request};
  auto done = answer.Task();
  auto report = [&](int64_t now) {
    if (now > DownloadedSize) {
      const int64_t step = now - DownloadedSize;
      DownloadedSize = now;
      if (onProgress) onProgress(step);
    }
  };
  while (!done.IsCompleted()) {
    const float fraction = request->DownloadProgress();
    if (fraction > 0) report(static_cast<int64_t>(static_cast<double>(RemoteFile.Size) * fraction));
    co_await Engine::DelayFrame(1);
  }
  const WebRequest::Outcome o = done.GetResult();
  const int64_t rest = RemoteFile.Size - DownloadedSize;
  DownloadedSize = RemoteFile.Size;
  if (onProgress) onProgress(rest);
  if (Aborted) {
    Error = "aborted";
    Remove(temp);
    co_return;
  }
  if (o.result != WebRequest::Result::Success) {
    Error = o.error.empty() ? "http error: " + std::to_string(o.responseCode) : o.error;
    Log::Error("UpdateRes failed: " + RemoteFile.Url + " err: " + Error);
    NetAnalytics::TrackDownloadState(ConnState::DownloadFailed, RemoteFile.Url, Error);
    NetAnalytics::TrackNetworkError("download_hotupdate_failed", RemoteFile.Url, o.error, std::to_string(o.responseCode),
                                    "", "");
    Remove(temp);
    co_return;
  }
  // The MD5 is computed off the main thread, so the other transfers go on meanwhile.
  auto digest = std::async(std::launch::async, [temp] { return Digest(temp); });
  while (digest.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await Engine::DelayFrame(1);
  Success = Verdict(temp, digest.get(), RemoteFile.MD5) && MoveIntoPlace(temp, WriteTo);
  if (!Success) Remove(temp);
}

}  // namespace Halvorn
