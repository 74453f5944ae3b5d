#pragma once
// Replace-by-rename writing: the new content goes to a temporary file in the target's folder,
// is flushed to disk, and is renamed over the target, so a reader (or a crash) sees either the
// old file or the whole new one. Failures raise std::filesystem::filesystem_error and leave the
// target untouched. Any thread; distinct objects never share a temporary name.
//
// The temporary file is created fresh (never opened through an existing name or a link) under a
// short, unguessable name of its own (".hvtmp-<pid>-<n><random>.tmp"), so a planted link cannot lead the write out of
// the folder and a target name as long as the file system allows can still be written. A link
// at the target itself is replaced, never followed.
#include <string>
#include <string_view>

namespace Halvorn {

class AtomicFile {
 public:
  // Creates the temporary file beside `path`; the folder must exist.
  explicit AtomicFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Where the caller writes the new content (when not using WriteAll): an empty regular file.
  const std::string& TempPath() const { return temp_; }
  // Writes `bytes` as the whole temporary file.
  void WriteAll(std::string_view bytes);
  // Flushes the temporary file and renames it over the target.
  void Commit();

  // WriteAll + Commit.
  static void Write(const std::string& path, std::string_view bytes);

  // Opens `path` for writing as the temporary files are opened: never through a link at it (that
  // fails with ELOOP) and only when it is a regular file, creating it when absent; appending to
  // what it holds or emptied. A descriptor (close-on-exec), or -1 with errno set.
  static int OpenForWriting(const std::string& path, bool append);
  // Writes all of `bytes` to the descriptor (through short writes and signals); false on failure.
  static bool WriteFully(int fd, std::string_view bytes);

  // Removes, below `folder` (links not followed), the temporary files that writers of processes
  // no longer running left behind (a killed write); how many were removed.
  static int RemoveStale(const std::string& folder);

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace Halvorn
