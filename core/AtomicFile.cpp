#include "core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Halvorn {
namespace {

std::atomic<uint64_t> g_counter{0};

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFd(int fd, const std::string& path) {
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    Fail("fsync failed", path, err);
  }
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  temp_ = path_ + "." + std::to_string(::getpid()) + "." + std::to_string(g_counter.fetch_add(1)) + ".tmp";
}

AtomicFile::~AtomicFile() {
  if (!committed_) ::unlink(temp_.c_str());
}

void AtomicFile::WriteAll(std::string_view bytes) {
  int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create file", temp_, errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("cannot write file", temp_, err);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) Fail("cannot write file", temp_, errno);
}

void AtomicFile::Commit() {
  int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open file", temp_, errno);
  SyncFd(fd, temp_);
  ::close(fd);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail("cannot replace file", path_, errno);
  committed_ = true;
  // Make the rename itself durable.
  std::string folder = FolderOf(path_);
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void AtomicFile::Write(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.WriteAll(bytes);
  file.Commit();
}

}  // namespace Halvorn
