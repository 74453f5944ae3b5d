#pragma once
// Watches a folder and its subfolders for finished writes of "*.lua" files (a file closed after
// writing, or one moved into place as editors save) over inotify. The handler runs on the
// watcher's own thread with the changed file's full path. Folders created later are watched too.
#include <functional>
#include <memory>
#include <string>

namespace Halvorn {

class DirectoryWatcher {
 public:
  using FileChangeHandler = std::function<void(const std::string& fullPath)>;

  DirectoryWatcher(const std::string& dirPath, FileChangeHandler handler);
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Stops the watcher thread and forgets the watcher; a second call does nothing.
  void Dispose();
  // Whether a watcher is running (false when the folder did not exist, or after Dispose).
  bool IsWatching() const { return watcher != nullptr; }

 private:
  class Watch;
  void CreateWatch(const std::string& dirPath, FileChangeHandler handler);

  std::unique_ptr<Watch> watcher;
};

}  // namespace Halvorn
