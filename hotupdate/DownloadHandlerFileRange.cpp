/*
 * Feeds the body of a web request into a file through a buffer borrowed from a shared pool. The
 * constructor measures what the file already holds, asks for the rest and installs ReceiveData as
 * the sink; each chunk is then copied into the buffer, which Flush writes out whenever it is full.
 * Close writes the remainder, and the destructor calls it before the buffer goes back to the pool.
 */
#include "hotupdate/DownloadHandlerFileRange.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"

#include "platform/engine/EngineLog.h"
#include "platform/net/WebRequest.h"

namespace Halvorn::FileDownloader {

namespace {

std::deque<std::vector<char>>& Pool() {
  static std::deque<std::vector<char>> pool;
  return pool;
}

}  // namespace

std::vector<char> DownloadHandlerFileRange::CachedBuffer::GetBuffer() {
  auto& pool = Pool();
  if (pool.empty()) return std::vector<char>(BufferSize);
  // A reused buffer still holds old bytes; used_ alone tells how many are valid.
  std::vector<char> buffer = std::move(pool.front());
  pool.pop_front();
  return buffer;
}

void DownloadHandlerFileRange::CachedBuffer::CollectBuffer(std::vector<char> buffer) {
  // GetBuffer hands out pooled buffers without looking at their size, so one of another size is
  // dropped here.
  if (buffer.size() == BufferSize) Pool().push_back(std::move(buffer));
}

void DownloadHandlerFileRange::CachedBuffer::Clear() { Pool().clear(); }

size_t DownloadHandlerFileRange::CachedBuffer::Count() { return Pool().size(); }

DownloadHandlerFileRange::DownloadHandlerFileRange(std::string path, Engine::WebRequest& request)
    : path_(std::move(path)), buffer_(CachedBuffer::GetBuffer()) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path_).parent_path();
  // An error is not reported here; a missing folder makes the open below fail, and that is logged.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  fd_ = AtomicFile::OpenForWriting(path_, true);
  struct stat st {};
  const uint64_t present = fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (fd_ < 0) Engine::EngineLog::LogError("DownloadHandlerFileRange: cannot open " + path_);
  // Bytes from an earlier attempt count towards progress from the start.
  current_ = static_cast<int64_t>(present);
  request.SetRange(present);
  request.SetBodySink([this](long status, int64_t length, const char* data, size_t size) {
    return ReceiveData(status, length, data, size);
  });
}

DownloadHandlerFileRange::~DownloadHandlerFileRange() {
  Close();
  CachedBuffer::CollectBuffer(std::move(buffer_));
}

bool DownloadHandlerFileRange::Flush() {
  // An empty buffer counts as success even with no open file, which makes a second Close harmless.
  if (used_ == 0) return true;
  const bool ok = fd_ >= 0 && AtomicFile::WriteFully(fd_, std::string_view(buffer_.data(), used_));
  used_ = 0;
  return ok;
}

void DownloadHandlerFileRange::Close() {
  Flush();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DownloadHandlerFileRange::ReceiveData(long status, int64_t contentLength, const char* data, size_t size) {
  if (status > 400 || fd_ < 0) return false;
  // Runs for the first accepted chunk only, before current_ grows, because the total is built from
  // what was present: 300 bytes on disk and 700 announced give 1000.
  if (!sized_) {
    sized_ = true;
    // The server sent the whole file instead of the range: it replaces the partial one.
    if (status == 200 && current_ > 0) {
      if (::ftruncate(fd_, 0) != 0) return false;
      current_ = 0;
    }
    if (contentLength < 0)
      Engine::EngineLog::LogError("获取文件长度失败,contentLengthStr:  the answer announced no length");
    else
      total_ = contentLength + current_;
  }
  // received_ counts this transfer alone and feeds the speed; current_ also includes what was
  // there before.
  received_ += static_cast<int64_t>(size);
  current_ += static_cast<int64_t>(size);
  while (size > 0) {
    // A chunk may straddle the buffer's end: with 1000000 bytes held, a chunk of 100000 is split
    // into 48576, a flush, and 51424.
    const size_t n = std::min(size, buffer_.size() - used_);
    std::copy(data, data + n, buffer_.data() + used_);
    used_ += n;
    data += n;
    size -= n;
    if (used_ == buffer_.size() && !Flush()) return false;
  }
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - lastSpeed_).count();
  if (seconds >= 1.0) {
    // The real elapsed time is the divisor: 300000 bytes in 1.5 s are 195.3125 KiB/s, stored as
    // 195.31.
    const double kib = static_cast<double>(received_ - bytesAtLastSpeed_) / 1024.0 / seconds;
    speed_ = static_cast<float>(std::floor(kib * 100.0) / 100.0);
    lastSpeed_ = now;
    bytesAtLastSpeed_ = received_;
  }
  return true;
}

float DownloadHandlerFileRange::GetProgress() const {
  // One read of the atomic, so the zero test and the division see the same value.
  const int64_t total = total_;
  if (total <= 0) return 0.f;
  return static_cast<float>(std::min(1.0, static_cast<double>(current_) / static_cast<double>(total)));
}

}  // namespace Halvorn::FileDownloader
