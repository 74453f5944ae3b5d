// Zip archives of folders over minizip.
#include <minizip/zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/AtomicFile.h"
#include "core/Util.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

struct Entry {
  fs::path file;
  std::string name;  // relative to the zipped folder, "/"-separated
};

// Files under `dir` in listing order: a folder's content comes at the folder's place.
void Collect(const fs::path& root, const fs::path& dir, std::vector<Entry>& out) {
  std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
  // The directory iterator has no fixed order; sorting makes the order of entries repeatable.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  for (const auto& e : entries) {
    // Linked folders are not entered, so a link to a parent can't cause endless recursion. Links
    // to regular files are taken as files, and empty folders leave no entry.
    if (e.is_directory() && !e.is_symlink()) Collect(root, e.path(), out);
    else if (e.is_regular_file()) out.push_back({e.path(), e.path().lexically_relative(root).generic_string()});
  }
}

std::vector<Entry> FilesUnder(const std::string& folder) {
  if (!fs::is_directory(folder))
    throw fs::filesystem_error("directory not found", folder, std::make_error_code(std::errc::no_such_file_or_directory));
  std::vector<Entry> out;
  Collect(fs::path(folder), fs::path(folder), out);
  return out;
}

[[noreturn]] void ZipFail(const std::string& what, const std::string& path) {
  throw fs::filesystem_error("zip: " + what, path, std::make_error_code(std::errc::io_error));
}

// Writes the entries to `target` (through a temporary file), each stamped with the current time.
void WriteZip(const std::vector<Entry>& entries, const std::string& target) {
  // The target is committed only as the last step, so an exception on the way leaves without
  // Commit.
  AtomicFile out(target);
  zipFile zf = zipOpen64(out.TempPath().c_str(), APPEND_STATUS_CREATE);
  if (!zf) ZipFail("cannot create archive", target);
  // Closes the archive when an exception leaves the function. It is declared after the AtomicFile,
  // so it is destroyed first and the archive is closed before the temporary file is dealt with.
  struct Closer {
    zipFile zf;
    ~Closer() {
      if (zf) zipClose(zf, nullptr);
    }
  } closer{zf};

  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 124 becomes 2024. The month stays zero-based, as minizip expects.
  info.tmz_date = {static_cast<uInt>(local.tm_sec),  static_cast<uInt>(local.tm_min),
                   static_cast<uInt>(local.tm_hour), static_cast<uInt>(local.tm_mday),
                   static_cast<uInt>(local.tm_mon),  static_cast<uInt>(local.tm_year + 1900)};
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  for (const auto& e : entries) {
    // Plain zip headers hold sizes in 32 bits. Larger files need the zip64 form, which has to be
    // chosen before the entry is opened.
    const bool zip64 = fs::file_size(e.file) >= 0xFFFFFFFFull;
    if (zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, zip64) != ZIP_OK)
      ZipFail("cannot add entry " + e.name, target);
    std::ifstream in(e.file, std::ios::binary);
    if (!in) ZipFail("cannot read " + e.file.string(), target);
    while (in) {
      in.read(buffer.get(), 1 << 16);
      // The last read usually comes up short and ends the loop, but its bytes still count: 150000
      // bytes arrive as 65536, 65536 and 18928.
      auto n = static_cast<unsigned>(in.gcount());
      if (n > 0 && zipWriteInFileInZip(zf, buffer.get(), n) != ZIP_OK) ZipFail("cannot write entry " + e.name, target);
    }
    // A normal end of file also sets the fail state, so only bad() marks a real read error.
    if (in.bad()) ZipFail("cannot read " + e.file.string(), target);
    if (zipCloseFileInZip(zf) != ZIP_OK) ZipFail("cannot finish entry " + e.name, target);
  }
  // Cleared before the explicit close, or the destructor would close the handle a second time.
  closer.zf = nullptr;
  // Closing writes the central directory, without which the archive can't be read, so its result
  // is checked before Commit.
  if (zipClose(zf, nullptr) != ZIP_OK) ZipFail("cannot finish archive", target);
  out.Commit();
}

// Leaves out the archive being written, in case it lies inside the folder it zips.
void DropTarget(std::vector<Entry>& entries, const std::string& target) {
  std::error_code ec;
  // The target may not exist yet, which the weak form allows. Both sides are resolved, so
  // different spellings of one path compare equal.
  fs::path t = fs::weakly_canonical(target, ec);
  std::erase_if(entries, [&](const Entry& e) { return fs::weakly_canonical(e.file, ec) == t; });
}

}  // namespace

void Util::PackZip(const std::string& source, const std::string& target) {
  // The list is complete before WriteZip creates its temporary file, so that file can't end up in
  // the archive.
  std::vector<Entry> entries = FilesUnder(source);
  std::erase_if(entries, [](const Entry& e) { return IsIgnoreFile(e.name); });
  DropTarget(entries, target);
  WriteZip(entries, target);
}

void Util::ZipFolder(const std::string& targetDir, const std::string& zipFile) {
  std::vector<Entry> entries = FilesUnder(targetDir);
  std::erase_if(entries, [](const Entry& e) {
    // The test looks at the whole path, so "old-release.zip" and anything below a folder of such a
    // name are left out too.
    const std::string p = e.file.string();
    return p.find("release.zip") != std::string::npos || p.find("develop.zip") != std::string::npos;
  });
  DropTarget(entries, zipFile);
  WriteZip(entries, zipFile);
}

}  // namespace Halvorn
