/*
 * Runs a transfer on the main thread's coroutine and a worker thread together. Body chunks go from
 * the request into a shared sink, which fills a pooled buffer and writes it to the temporary file.
 * The worker waits for the outcome and hands it back as an Ending; the coroutine passes a
 * cancellation the other way through an atomic flag. The worker is joined before the sink is
 * flushed and closed, and only then is the error chosen or the MD5 checked.
 */
#include "hotupdate/WebRequestDownloader.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <optional>
#include <thread>

#include <unistd.h>

#include "core/AtomicFile.h"
#include "hotupdate/DownloadHandlerFileRange.h"
#include "platform/net/WebRequest.h"

namespace Halvorn::FileDownloader {

namespace {

namespace fs = std::filesystem;
using Engine::WebRequest;

// What the worker hands back.
struct Ending {
  WebRequest::Outcome outcome;
  // Kept beside the outcome because a transfer aborted for lateness does not show the reason in
  // its result.
  bool timedOut = false;
};

}  // namespace

void WebRequestDownloader::Reset() { throw std::logic_error("WebRequestDownloader cannot be reset"); }

Engine::Task<void> WebRequestDownloader::Start(float duration, Engine::CancellationToken cancelToken) {
  if (_isDone) co_return;
  // The guard lives in the coroutine frame, so the lock stays held across the awaits below until
  // Start ends.
  std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) throw std::logic_error("WebRequestDownloader: a transfer is running already");
  status_ = DownloadStatus::Progressing;

  std::error_code ec;
  const uint64_t have = PartialSize();
  // Without a resume the leftover is deleted and 0 is passed to Prepare, so no range is asked for
  // that the file could not continue.
  const bool resume = ResumeFromLast && have > 0;
  if (!resume) fs::remove(TMPFileLocalPath, ec);
  const auto parent = fs::path(TMPFileLocalPath).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);

  auto request = std::make_shared<WebRequest>(FileUrl);
  Prepare(*request, resume ? have : 0);
  // The body goes through a pooled buffer into the file; the worker owns both while it runs.
  struct Sink {
    std::string path;
    bool append = false;
    int fd = -1;
    std::vector<char> buffer;
    size_t used = 0;
    bool Flush() {
      // Nothing buffered counts as success even when no file was opened. The count is cleared
      // after a failed write too, so the same bytes are not written again later.
      const bool ok = used == 0 || (fd >= 0 && AtomicFile::WriteFully(fd, std::string_view(buffer.data(), used)));
      used = 0;
      return ok;
    }
    void Close() {
      if (fd >= 0) ::close(fd);
      // The reset makes a second Close harmless; the destructor calls it again after the normal
      // end.
      fd = -1;
    }
    ~Sink() {
      Flush();
      Close();
    }
  };
  auto sink = std::make_shared<Sink>();
  sink->path = TMPFileLocalPath;
  sink->append = resume;
  sink->buffer = DownloadHandlerFileRange::CachedBuffer::GetBuffer();
  request->SetBodySink([sink](long status, int64_t, const char* data, size_t size) {
    // The file is opened only after this test, so an error answer leaves the partial file as it
    // was.
    if (status >= 400) return false;
    // A whole answer to a ranged request replaces what was there.
    if (sink->fd < 0) sink->fd = AtomicFile::OpenForWriting(sink->path, sink->append && status == 206);
    if (sink->fd < 0) return false;
    while (size > 0) {
      // With a buffer of 4 holding 3, a chunk of 6 is taken as 1, 4 and 1: two flushes, and one
      // byte waits for the next chunk or the final flush.
      const size_t n = std::min(size, sink->buffer.size() - sink->used);
      std::copy(data, data + n, sink->buffer.data() + sink->used);
      sink->used += n;
      data += n;
      size -= n;
      if (sink->used == sink->buffer.size() && !sink->Flush()) return false;
    }
    return true;
  });

  // The worker sends, then checks every 10 ms until the transfer ends, the duration has passed
  // since reading began, or the caller cancelled.
  auto abort = std::make_shared<std::atomic<bool>>(false);
  Engine::TaskCompletionSource<Ending> answer;
  // The plain this pointer relies on Start joining the thread before it finishes.
  std::thread worker([request, answer, abort, duration = EffectiveDuration(duration), this]() mutable {
    std::mutex m;
    std::optional<WebRequest::Outcome> outcome;
    // The callback refers to the mutex and the outcome on this thread's stack, so the loop below
    // must not end before the callback has run; having an outcome is its only exit.
    request->Send([&](const WebRequest::Outcome& o) {
      std::lock_guard<std::mutex> lock(m);
      outcome = o;
    });
    const auto begin = std::chrono::steady_clock::now();
    Ending ending;
    while (true) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (outcome) {
          ending.outcome = *outcome;
          break;
        }
      }
      const bool late = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() > duration;
      // Being late does not end the loop. The abort is sent once for it, and the wait goes on
      // until the outcome arrives.
      if (late && !ending.timedOut) {
        ending.timedOut = true;
        request->Abort();
      }
      if (*abort) request->Abort();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This tells only how the transfer ended; the result of the MD5 check goes into Error.
    status_ = ending.outcome.result == WebRequest::Result::Success ? DownloadStatus::Success : DownloadStatus::Failed;
    answer.TrySetResult(ending);
  });
  Ending ending;
  bool canceled = false;
  try {
    ending = co_await Engine::AttachExternalCancellation(answer.Task(), cancelToken);
  } catch (const Engine::OperationCanceledException&) {
    canceled = true;
  }
  // The first await gave up while the worker was still running. The flag makes it abort, and the
  // second await waits for its real end, so the join below does not block for long.
  if (canceled) {
    *abort = true;
    ending = co_await answer.Task();
  }
  worker.join();
  // The transfer has ended: nothing writes through the sink any more.
  const bool written = sink->Flush();
  sink->Close();
  DownloadHandlerFileRange::CachedBuffer::CollectBuffer(std::move(sink->buffer));
  sink->buffer.clear();
  // A failed last write, such as on a full disk, turns a good transfer into a failed one.
  if (!written && ending.outcome.result == WebRequest::Result::Success)
    ending.outcome.result = WebRequest::Result::DataProcessingError;
  // The order matters: a cancellation wins even if the transfer completed meanwhile, and lateness
  // is tested before the result because the abort it caused may look like an ordinary failure.
  if (canceled) {
    Error = FileDownloadError::Canceled;
    status_ = DownloadStatus::Canceled;
  } else if (ending.timedOut) {
    Error = FileDownloadError::Timeout;
  } else if (ending.outcome.result != WebRequest::Result::Success) {
    Error = FailureOf(ending.outcome);
    if (Error == FileDownloadError::Timeout) Error = FileDownloadError::HttpError;  // only the watch times out
  } else {
    CheckUpdateAfterFinish();
  }
  _isDone = true;
}

}  // namespace Halvorn::FileDownloader
