#pragma once
// Replace-by-rename writing: the new content goes to a temporary file in the target's folder,
// is flushed to disk, and is renamed over the target, so a reader (or a crash) sees either the
// old file or the whole new one. Failures raise std::filesystem::filesystem_error and leave the
// target untouched. Any thread; distinct objects never share a temporary name.
#include <string>
#include <string_view>

namespace Halvorn {

class AtomicFile {
 public:
  // Picks a unique temporary name beside `path`; the folder must exist.
  explicit AtomicFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Where the caller writes the new content (when not using Write).
  const std::string& TempPath() const { return temp_; }
  // Writes `bytes` as the whole temporary file.
  void WriteAll(std::string_view bytes);
  // Flushes the temporary file and renames it over the target.
  void Commit();

  // WriteAll + Commit.
  static void Write(const std::string& path, std::string_view bytes);

 private:
  std::string path_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace Halvorn
