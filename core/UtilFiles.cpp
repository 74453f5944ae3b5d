// File helpers: whole-file reads, writers, deletion and folder copies.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/Util.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

// The error number is a parameter because some failures have no errno of their own: ReadWhole
// passes EIO for a short read and EISDIR for a folder.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

// The whole regular file; a read that ends before the size fstat reported is an error.
std::string ReadWhole(const std::string& path) {
  // Non-blocking, so a FIFO or device fails the regular-file check instead of blocking the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail("cannot open file", path, errno);
  // Declared right after the open succeeded, so the descriptor is closed on every later way out,
  // including the throws from Fail and a failed allocation of the buffer.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asking the open descriptor, not the path, means that type and size belong to the file being
  // read even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) Fail("cannot read file", path, errno);
  if (!S_ISREG(st.st_mode)) Fail("not a regular file", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  std::string out(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // One read may return less than was asked for, so the loop continues from the bytes already
  // received. It stops at the size taken above; data appended later is not read, and a size of 0
  // gives an empty string.
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data came; this is no failure, so the same range
      // is tried again.
      if (errno == EINTR) continue;
      Fail("cannot read file", path, errno);
    }
    // Without this exit a file cut short during the read would loop forever, since read keeps
    // returning 0 at the end.
    if (n == 0) Fail("file ended before its size (short read)", path, EIO);
    got += static_cast<size_t>(n);
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Surrogates and values above 0x10FFFF have no valid UTF-8 form. Replacing them first means that
  // the branches below handle encodable values only.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three-byte form, traced for U+20AC: the top four bits give E2, the middle six 82 and the low
    // six AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 (unit = 2) or UTF-32 (unit = 4) text after its byte-order mark, to UTF-8. Unpaired
// surrogates and a dangling odd byte become U+FFFD.
std::string WideToUtf8(std::string_view in, int unit, bool bigEndian) {
  // Builds the value from its highest byte down. For little-endian input the index therefore runs
  // backwards: the bytes AC 20 are read as 20, then AC, giving 0x20AC.
  auto read = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < unit; ++i) {
      auto b = static_cast<unsigned char>(in[at + static_cast<size_t>(bigEndian ? i : unit - 1 - i)]);
      v = (v << 8) | b;
    }
    return v;
  };
  std::string out;
  // A starting size, not a limit: a two-byte UTF-16 unit can become three bytes of UTF-8, and the
  // string then grows.
  out.reserve(in.size());
  const size_t n = in.size() / static_cast<size_t>(unit);
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = read(i * static_cast<size_t>(unit));
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the
    // extra step of i skips the low half. The test on i + 1 keeps the look-ahead inside the text.
    // If no low half follows, i is not advanced further, so the next unit is decoded on its own.
    if (unit == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      uint32_t low = read((i + 1) * 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, cp);
  }
  // The division above dropped an incomplete last unit. Whether one, two or three bytes remain,
  // they add a single replacement character.
  if (in.size() % static_cast<size_t>(unit) != 0) AppendUtf8(out, 0xFFFD);
  return out;
}

// The bytes go to the temporary path first, and Commit then puts them at the target. If the copy
// throws, Commit is not reached, so a half-copied file never appears under the final name.
void CopyOneFile(const fs::path& from, const std::string& to) {
  AtomicFile file(to);
  fs::copy_file(from, file.TempPath(), fs::copy_options::overwrite_existing);
  file.Commit();
}

// Case-sensitive substring search. An empty list matches nothing, but an empty string in the list
// matches every text.
bool ContainsAny(const std::string& text, const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return text.find(p) != std::string::npos; });
}

// Selects what the ignore list is tested against. FileName tests the name of each file and never
// skips a folder; DestinationFolder tests the whole destination path and skips that folder with
// everything below it.
enum class IgnoreBy { FileName, DestinationFolder };

// Copies one folder level, then calls itself for each subfolder with the same settings. An error
// stops the whole copy by exception, and files already copied stay in place.
void CopyTree(const std::string& source, const std::string& dest, const std::vector<std::string>& ignores,
              bool addMD5Extension, IgnoreBy mode) {
  if (!fs::is_directory(source))
    throw fs::filesystem_error("Source directory does not exist or could not be found: " + source, source,
                               std::make_error_code(std::errc::no_such_file_or_directory));
  // Tested before the folder is created, so an ignored one leaves no trace. The match covers the
  // caller's own part of the path too: "tmp" in the list and "/a/tmp/out" as destination copies
  // nothing.
  if (mode == IgnoreBy::DestinationFolder && ContainsAny(dest, ignores)) return;
  // A link planted at a destination folder would take the copy outside the folder the caller
  // confined; refuse it. Files are replaced by rename, which never follows a link at the name.
  if (fs::is_symlink(fs::symlink_status(dest)))
    throw fs::filesystem_error("destination folder is a link", dest, std::make_error_code(std::errc::operation_not_permitted));
  // Done before the source is listed, so an empty source folder still gets its counterpart.
  fs::create_directories(dest);
  std::vector<fs::path> files, folders;
  for (const auto& entry : fs::directory_iterator(source)) {
    // Folder links are not followed, so a link back up cannot recurse forever.
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
    else if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // The directory iterator gives entries in no defined order; sorting makes the copy order
  // repeatable.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  const fs::path destDir(dest);
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    if (mode == IgnoreBy::FileName && ContainsAny(name, ignores)) continue;
    std::string target = (destDir / name).string();
    // The content hash becomes part of the name: "a.lua" is stored as "a.lua." plus 32 hex digits.
    // A changed file thus gets a new name beside its older copy. An existing target is skipped
    // only if it is a regular file whose content still has that hash, so a damaged copy is written
    // again.
    if (addMD5Extension) {
      std::string hash = Util::md5file(file.string());
      target += "." + hash;
      if (fs::is_regular_file(fs::symlink_status(target)) && Util::md5file(target) == hash) continue;
    }
    CopyOneFile(file, target);
  }
  for (const auto& folder : folders)
    CopyTree(folder.string(), (destDir / folder.filename()).string(), ignores, addMD5Extension, mode);
}

}  // namespace

int64_t Util::fileSize(const std::string& file) {
  // Fails with "no such file" when nothing is there and with "invalid argument" for a folder or
  // other kind of entry.
  if (!fs::is_regular_file(file)) Fail("not a regular file", file, fs::exists(file) ? EINVAL : ENOENT);
  return static_cast<int64_t>(fs::file_size(file));
}

std::string Util::GetFileBytes(const std::string& path) { return ReadWhole(path); }

// Returns UTF-8 without its byte-order mark, converting UTF-16 and UTF-32 when a mark announces
// them. ReadWhole's exceptions pass through.
std::string Util::GetFileText(const std::string& path) {
  std::string bytes = ReadWhole(path);
  std::string_view v(bytes);
  // substr stops at the end of the text, so a file shorter than the mark simply does not match.
  auto starts = [&](std::string_view bom) { return v.substr(0, bom.size()) == bom; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return bytes.substr(3);
  // Must come before the two-byte test, because the UTF-32 little-endian mark FF FE 00 00 begins
  // with the UTF-16 mark FF FE. The sv suffix keeps the zero bytes, at which a plain literal would
  // end.
  if (starts("\xFF\xFE\x00\x00"sv)) return WideToUtf8(v.substr(4), 4, false);
  if (starts("\x00\x00\xFE\xFF"sv)) return WideToUtf8(v.substr(4), 4, true);
  if (starts("\xFF\xFE"sv)) return WideToUtf8(v.substr(2), 2, false);
  if (starts("\xFE\xFF"sv)) return WideToUtf8(v.substr(2), 2, true);
  // Without a mark the bytes are returned as they are, with no check that they are UTF-8.
  return bytes;
}

// Creates the folder part only and treats what follows the last slash as a file name: "a/b/c.txt"
// and "a/b/" both create "a/b".
void Util::EnsureHaveDir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) throw std::invalid_argument("EnsureHaveDir: the path has no folder part: " + path);
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if (!fs::is_directory(dir)) fs::create_directories(dir);
}

// Compression finishes before AtomicFile::Write is entered, so if Zip throws, a file already at
// the path is left as it was.
void Util::WriteFile(const std::string& path, std::string_view bytes, bool compress) {
  EnsureHaveDir(path);
  if (compress) AtomicFile::Write(path, Zip(bytes));
  else AtomicFile::Write(path, bytes);
}

void Util::WriteTextFile(const std::string& path, std::string_view content, bool compress) {
  WriteFile(path, content, compress);
}

void Util::DeleteFile(const std::string& path) {
  // A missing file or a folder is passed over silently. For a link to a regular file, remove
  // deletes the link and not its target.
  if (fs::is_regular_file(path)) fs::remove(path);
}

void Util::DeleteDir(const std::string& path) {
  // symlink_status looks at the link itself, so a link to a folder is left alone, and the folder
  // it points to keeps its content.
  if (fs::is_directory(fs::symlink_status(path))) fs::remove_all(path);
}

void Util::DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                         const std::vector<std::string>& ignores, bool addMD5Extension) {
  CopyTree(sourceDirName, destDirName, ignores, addMD5Extension, IgnoreBy::FileName);
}

void Util::DirectoryCopy_1(const std::string& sourceDirName, const std::string& destDirName,
                           const std::vector<std::string>& ignores, bool addMD5Extension) {
  // Differs from DirectoryCopy in the mode alone: the ignore list is held against destination
  // paths instead of file names.
  CopyTree(sourceDirName, destDirName, ignores, addMD5Extension, IgnoreBy::DestinationFolder);
}

// The listed parts match anywhere in the path, not just at its end: "a/.idea/b.txt" is ignored
// because of its folder, and "x.metadata" because it contains ".meta". The first test looks at the
// start of the whole path, so "./a.txt" is ignored as well.
bool Util::IsIgnoreFile(const std::string& path) {
  if (path.starts_with('.')) return true;
  for (const char* part : {".idea", ".meta", ".vscode", ".rb", ".iml"})
    if (path.find(part) != std::string::npos) return true;
  // The hidden attribute, as this platform knows it: a name that begins with ".".
  return fs::path(path).filename().string().starts_with('.');
}

}  // namespace Halvorn
