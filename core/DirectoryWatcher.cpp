/*
 * Reports finished writes of Lua files below a folder, read from inotify on a dedicated thread.
 * The outer class only owns a Watch: building one registers the folder tree and then starts the
 * thread, and destroying it signals the thread, joins it and closes the descriptors. An event
 * carries just a watch descriptor and a bare name, which the descriptor map turns back into a full
 * path.
 */
#include "core/DirectoryWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "core/Log.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {

namespace {

constexpr size_t kBufferSize = 10240;
constexpr uint32_t kFileMask = IN_CLOSE_WRITE | IN_MOVED_TO;
// IN_CREATE is there to notice new subfolders; a file that was merely created is filtered out in
// Handle.
constexpr uint32_t kDirMask = kFileMask | IN_CREATE | IN_ONLYDIR;

bool IsLuaFile(std::string_view name) { return name.size() > 4 && name.ends_with(".lua"); }

}  // namespace

// One inotify instance and the thread that reads it. The map of watch descriptors is touched by
// the constructor before the thread starts and by the thread afterwards, never by both at once.
class DirectoryWatcher::Watch {
 public:
  Watch(const std::string& root, FileChangeHandler handler) : handler_(std::move(handler)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0 || stop_ < 0) {
      const std::string error = std::strerror(errno);
      // The error text is copied first because close may change errno. The destructor does not run
      // when a constructor throws, so the descriptors must be closed here.
      Close();
      throw std::runtime_error("file watcher: " + error);
    }
    AddTree(root);
    thread_ = std::thread([this] { Run(); });
  }

  ~Watch() {
    const uint64_t one = 1;
    // Makes the eventfd readable, which wakes a poll that has no timeout. The join must come
    // before Close, or the thread could use closed descriptors.
    if (write(stop_, &one, sizeof one) < 0) Engine::EngineLog::LogError("file watcher: cannot stop its thread");
    if (thread_.joinable()) thread_.join();
    Close();
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    if (stop_ >= 0) close(stop_);
  }

  // Watches `dir` and every folder below it.
  void AddTree(const std::string& dir) {
    AddOne(dir);
    std::error_code ec;
    // A linked folder is watched itself but not descended into, so a cycle of links cannot loop.
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec)) AddOne(it->path().string());
  }

  void AddOne(const std::string& dir) {
    const int wd = inotify_add_watch(fd_, dir.c_str(), kDirMask);
    // Adding a folder that is already watched returns the same descriptor, so its entry just takes
    // the latest path.
    if (wd < 0)
      Log::Warning("cannot watch {0}: {1}", dir, std::string(std::strerror(errno)));
    else
      dirs_[wd] = dir;
  }

  void Run() {
    // Events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[kBufferSize];
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before reading, so file events still queued at a stop are dropped.
      if (fds[1].revents) return;
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) continue;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        // Records vary in length: a 16-byte header followed by a name field of 16 bytes advances
        // by 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        Handle(*ev);
      }
    }
  }

  void Handle(const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      Engine::EngineLog::LogWarning("file watcher: too many changes at once, some were lost");
      return;
    }
    // The kernel sends this once a watch is gone, for example after its folder was deleted.
    if (ev.mask & IN_IGNORED) {
      dirs_.erase(ev.wd);
      return;
    }
    auto dir = dirs_.find(ev.wd);
    if (dir == dirs_.end() || ev.len == 0) return;
    const std::string path = dir->second + "/" + ev.name;
    if (ev.mask & IN_ISDIR) {
      // A folder moved in with its contents raises a single event, so the whole tree below it is
      // added.
      if (ev.mask & (IN_CREATE | IN_MOVED_TO)) AddTree(path);
      return;
    }
    if (!(ev.mask & kFileMask) || !IsLuaFile(ev.name)) return;
    // An exception leaving the thread's function would end the process.
    try {
      handler_(path);
    } catch (const std::exception& e) {
      Engine::EngineLog::LogError(std::string("file watcher: ") + e.what());
    }
  }

  FileChangeHandler handler_;
  int fd_ = -1;
  int stop_ = -1;
  std::unordered_map<int, std::string> dirs_;
  std::thread thread_;
};

DirectoryWatcher::DirectoryWatcher(const std::string& dirPath, FileChangeHandler handler) {
  Engine::EngineLog::Log("create directory watcher");
  CreateWatch(dirPath, std::move(handler));
}

DirectoryWatcher::~DirectoryWatcher() { Dispose(); }

void DirectoryWatcher::CreateWatch(const std::string& dirPath, FileChangeHandler handler) {
  std::error_code ec;
  if (std::filesystem::is_directory(dirPath, ec)) {
    std::string root = dirPath;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    watcher = std::make_unique<Watch>(root, std::move(handler));
  }
  // Named once the watch is in place, so a change after this line is seen.
  Log::Info("{0}", dirPath);
}

// Destroying the Watch joins its thread, so this waits for a handler call in progress to return.
void DirectoryWatcher::Dispose() { watcher.reset(); }

}  // namespace Halvorn
