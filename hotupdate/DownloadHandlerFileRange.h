#pragma once
// A streaming body handler for a ranged download: appends what arrives to a file (creating its
// folder; a link at its name is refused, never followed), through a pooled 1 MiB buffer, after
// asking for "Range: bytes=<present>-"; a whole answer (200) replaces what the file held. Tracks the
// total (announced length plus what was present), the bytes written, and the speed (KiB/s, cut to
// two decimals, recomputed at most once a second). Answers with a status above 400 are refused.
// Built and destroyed on the main thread; ReceiveData runs on the web request's worker, and the
// counters may be read from any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace Engine {
class WebRequest;
}

namespace Halvorn::FileDownloader {

class DownloadHandlerFileRange {
 public:
  // The pool of 1 MiB buffers (FIFO). Main thread only.
  struct CachedBuffer {
    static constexpr size_t BufferSize = 1048576;
    static std::vector<char> GetBuffer();
    static void CollectBuffer(std::vector<char> buffer);
    static void Clear();
    static size_t Count();
  };

  // Sets the request's Range header and its body sink to this handler, which must outlive it.
  DownloadHandlerFileRange(std::string path, Engine::WebRequest& request);
  ~DownloadHandlerFileRange();
  DownloadHandlerFileRange(const DownloadHandlerFileRange&) = delete;
  DownloadHandlerFileRange& operator=(const DownloadHandlerFileRange&) = delete;

  bool ReceiveData(long status, int64_t contentLength, const char* data, size_t size);
  // Writes what the buffer still holds and closes the file; after the transfer ended.
  void Close();

  int64_t CurFileSize() const { return current_; }
  int64_t TotalFileSize() const { return total_; }
  int64_t DownloadedBytes() const { return received_; }
  float DownloadSpeed() const { return speed_; }  // KiB per second
  float GetProgress() const;

 private:
  bool Flush();

  std::string path_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  int fd_ = -1;
  bool sized_ = false;
  std::atomic<int64_t> current_{0}, total_{0}, received_{0};
  std::atomic<float> speed_{0};
  std::chrono::steady_clock::time_point lastSpeed_ = std::chrono::steady_clock::now();
  int64_t bytesAtLastSpeed_ = 0;
};

}  // namespace Halvorn::FileDownloader
