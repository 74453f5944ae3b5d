#include "core/AtomicFile.h"

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/ProcessRandom.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

constexpr std::string_view kTempPrefix = ".hvtmp-";
constexpr std::string_view kTempSuffix = ".tmp";

std::atomic<uint64_t> g_counter{0};

// How every file of ours is opened for writing: a link at the name is never followed.
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The writer's pid in a temporary file name of ours, or 0 when the name is not one.
pid_t TempOwner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  pid_t pid = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 10; ++i) pid = pid * 10 + (name[i] - '0');
  if (i == 0 || i >= name.size() || name[i] != '-') return 0;
  return pid;
}

bool Running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::string folder = FolderOf(path_);
  if (folder != "/") folder += '/';
  else folder = "/";
  // A name that exists already (ours from a pid reused, or planted) is skipped, never opened.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The random part keeps names that others could plant in advance unguessable.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%llu%08llx", static_cast<unsigned long long>(g_counter.fetch_add(1)),
                  static_cast<unsigned long long>(ProcessRandom::Between(0, 0xFFFFFFFFll)));
    temp_ = folder + std::string(kTempPrefix) + std::to_string(::getpid()) + suffix + std::string(kTempSuffix);
    fd_ = ::open(temp_.c_str(), kWriteFlags | O_EXCL, 0644);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  int err = errno;
  Fail("cannot create file", temp_, err);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

bool AtomicFile::WriteFully(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void AtomicFile::WriteAll(std::string_view bytes) {
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) Fail("cannot write file", temp_, errno);
  if (!WriteFully(fd_, bytes)) Fail("cannot write file", temp_, errno);
}

void AtomicFile::Commit() {
  // The caller may have written through TempPath: make sure it is still the file we created.
  struct stat ours {}, now {};
  if (::fstat(fd_, &ours) != 0) Fail("cannot open file", temp_, errno);
  if (::lstat(temp_.c_str(), &now) != 0) Fail("cannot open file", temp_, errno);
  if (ours.st_dev != now.st_dev || ours.st_ino != now.st_ino) Fail("temporary file was replaced", temp_, EPERM);
  if (::fsync(fd_) != 0) Fail("fsync failed", temp_, errno);
  ::close(fd_);
  fd_ = -1;
  // rename replaces a link at the target; it never writes through it.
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

int AtomicFile::OpenForWriting(const std::string& path, bool append) {
  const int fd = ::open(path.c_str(), kWriteFlags | O_NONBLOCK | (append ? O_APPEND : O_TRUNC), 0644);  // never waits on a FIFO
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

int AtomicFile::RemoveStale(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return 0;
  int removed = 0;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    pid_t owner = TempOwner(it->path().filename().native());
    if (owner == 0 || Running(owner)) continue;
    std::error_code rm;
    if (fs::remove(it->path(), rm)) ++removed;
  }
  return removed;
}

}  // namespace Halvorn
