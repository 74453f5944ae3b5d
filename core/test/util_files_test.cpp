// File helpers, folder copies and zip archives, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/Util.h"
#include "core/test/util_test_dir.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

using TestSupport::FreshDir;
using TestSupport::ReadRaw;
using TestSupport::Shell;
using TestSupport::WriteRaw;

// Util's file, copy and zip helpers run against real files in a fresh folder per test, and the
// results are read back from disk. Where a format matters, the system's gzip and unzip read the
// output as well, so an error shared by Util's own writer and reader would still show; those tools
// must be installed. Output captures what such a command prints, Listing shows which files exist,
// and Inode shows whether a file was replaced. A leftover temporary file fails a test because the
// listings are compared in full.
std::string Output(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// Paths are relative with "/" separators and sorted, because directory iteration has no fixed
// order. Folders are left out, so an empty folder cannot be seen here.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// A file written anew and renamed into place has another inode, so an equal number before and
// after shows that no such replacement happened.
ino_t Inode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// The encodings hold the same four characters. Lengths are given by hand because the bytes contain
// zeros: UTF-16 takes 2 + 3 * 2 + 4 = 12 with the surrogate pair D83D DE00, and UTF-32 takes 4 + 4
// * 4 = 20. The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so a reader has to
// test for the longer mark first.
TEST(UtilFiles, GetFileTextHonoursByteOrderMarks) {
  std::string dir = FreshDir();
  const std::string text = "h\xc3\xa9 \xf0\x9f\x98\x80";  // "hé 😀"
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain", text},
      {"utf8bom", "\xEF\xBB\xBF" + text},
      {"utf16le", std::string("\xFF\xFE" "h\0\xE9\0 \0\x3D\xD8\x00\xDE", 12)},
      {"utf16be", std::string("\xFE\xFF" "\0h\0\xE9\0 \xD8\x3D\xDE\x00", 12)},
      {"utf32le", std::string("\xFF\xFE\0\0" "h\0\0\0\xE9\0\0\0 \0\0\0\x00\xF6\x01\0", 20)},
      {"utf32be", std::string("\0\0\xFE\xFF" "\0\0\0h\0\0\0\xE9\0\0\0 \0\x01\xF6\x00", 20)},
  };
  for (const auto& c : cases) {
    WriteRaw(dir + "/" + c.name, c.bytes);
    EXPECT_EQ(Util::GetFileText(dir + "/" + c.name), text) << c.name;
  }
  // The byte reader does not interpret the mark and returns it with the content.
  EXPECT_EQ(Util::GetFileBytes(dir + "/utf8bom"), "\xEF\xBB\xBF" + text);
}

TEST(UtilFiles, ReadersRaiseForWhatIsNotARegularFile) {
  std::string dir = FreshDir();
  // An ordinary open of a fifo for reading waits for a writer, and there is none here. The readers
  // have to reject it by type, or the test would hang.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir + "/missing", dir, dir + "/fifo"}) {
    EXPECT_THROW(Util::GetFileBytes(path), fs::filesystem_error) << path;
    EXPECT_THROW(Util::GetFileText(path), fs::filesystem_error) << path;
    EXPECT_THROW(Util::fileSize(path), fs::filesystem_error) << path;
  }
  WriteRaw(dir + "/five", "12345");
  EXPECT_EQ(Util::fileSize(dir + "/five"), 5);
}

TEST(UtilFiles, WriteFileCreatesFoldersAndReplacesWholeFiles) {
  std::string dir = FreshDir();
  std::string path = dir + "/a/b/c/data.bin";
  // The explicit length keeps the zero byte: 5 + 1 + 7 = 13. Without it the string would end after
  // "first".
  Util::WriteFile(path, std::string("first\0version", 13), false);
  EXPECT_EQ(ReadRaw(path), std::string("first\0version", 13));
  // The new content is shorter than the old, so any tail left from the first version would show.
  Util::WriteFile(path, "2nd", false);
  EXPECT_EQ(ReadRaw(path), "2nd");
  // Nothing but the target is left in the folder (the temporary file was renamed).
  EXPECT_EQ(Listing(dir + "/a/b/c"), std::vector<std::string>{"data.bin"});
}

TEST(UtilFiles, CompressedWritesAreGzipFiles) {
  std::string dir = FreshDir();
  // The bytes FF and FE are not valid UTF-8, so this also shows that WriteTextFile stores its
  // input without converting it.
  const std::string content = std::string("version list\n\xff\xfe not text", 24);
  Util::WriteFile(dir + "/list.gz", content, true);
  Util::WriteTextFile(dir + "/text.gz", content, true);
  for (const char* name : {"list.gz", "text.gz"}) {
    EXPECT_EQ(Util::Unzip(ReadRaw(dir + "/" + name)), content) << name;
    EXPECT_EQ(Output("gzip -dc '" + dir + "/" + name + "'"), content) << name;
  }
  Util::WriteTextFile(dir + "/plain.txt", "h\xc3\xa9", false);
  EXPECT_EQ(ReadRaw(dir + "/plain.txt"), "h\xc3\xa9");  // UTF-8, no byte-order mark
}

TEST(UtilFiles, FailedWriteLeavesTheOldFile) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/blocker", "a file where a folder should be");
  // The parent folder cannot be created because a file already has its name.
  EXPECT_THROW(Util::WriteFile(dir + "/blocker/x.txt", "x", false), fs::filesystem_error);
  EXPECT_EQ(ReadRaw(dir + "/blocker"), "a file where a folder should be");
  // A target that is a folder cannot be replaced; the folder survives and no temporary stays.
  fs::create_directories(dir + "/folder/inner");
  EXPECT_THROW(Util::WriteFile(dir + "/folder", "x", false), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(dir + "/folder/inner"));
  // Listing shows files at any depth, so a temporary file left by either failed write would appear
  // beside "blocker".
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"blocker"});
}

TEST(UtilFiles, EnsureHaveDirNeedsAFolderPart) {
  std::string dir = FreshDir();
  // A bare name has no "/" and so no folder to create. It is refused, and WriteFile passes the
  // same refusal on.
  EXPECT_THROW(Util::EnsureHaveDir("file.txt"), std::invalid_argument);
  EXPECT_THROW(Util::WriteFile("file.txt", "x", false), std::invalid_argument);
  Util::EnsureHaveDir(dir + "/x/y/file.txt");
  EXPECT_TRUE(fs::is_directory(dir + "/x/y"));
  EXPECT_FALSE(fs::exists(dir + "/x/y/file.txt"));
}

TEST(UtilFiles, DeleteFileAndDeleteDirTouchOnlyTheirKind) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/f", "x");
  WriteRaw(dir + "/d/inner/g", "y");
  Util::DeleteFile(dir + "/d");  // a folder: nothing
  Util::DeleteDir(dir + "/f");   // a file: nothing
  Util::DeleteFile(dir + "/missing");
  Util::DeleteDir(dir + "/missing");
  // The two calls on missing paths raise nothing and create nothing.
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"d/inner/g", "f"}));
  Util::DeleteFile(dir + "/f");
  Util::DeleteDir(dir + "/d");
  EXPECT_TRUE(Listing(dir).empty());
  EXPECT_FALSE(fs::exists(dir + "/d"));
}

TEST(UtilDirectoryCopy, CopiesTreesAndSkipsIgnoredNames) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/src/a.txt", "a");
  WriteRaw(dir + "/src/skip.meta", "m");
  WriteRaw(dir + "/src/sub/b.txt", "b");
  WriteRaw(dir + "/src/sub/deeper/c.meta", "c");
  WriteRaw(dir + "/dst/a.txt", "old");
  // The filter matches files at any depth, and a destination file of the same name is overwritten,
  // as a.txt with its old text shows.
  Util::DirectoryCopy(dir + "/src", dir + "/dst", {".meta"}, false);
  EXPECT_EQ(Listing(dir + "/dst"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(ReadRaw(dir + "/dst/a.txt"), "a");
}

TEST(UtilDirectoryCopy, Md5NamesCopyAgainOnlyWhenContentChanged) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/src/x.ab", "one");
  Util::DirectoryCopy(dir + "/src", dir + "/dst", {}, true);
  // With the last argument true, a copy is named after its source plus the digest of the content,
  // here x.ab.<md5 of "one">.
  std::string first = dir + "/dst/x.ab." + Util::md5("one");
  ASSERT_TRUE(fs::is_regular_file(first));
  ino_t inode = Inode(first);
  Util::DirectoryCopy(dir + "/src", dir + "/dst", {}, true);
  EXPECT_EQ(Inode(first), inode);  // not written again
  // A damaged copy under the right name is replaced.
  WriteRaw(first, "damaged");
  // The right name alone is not enough to skip a copy: the existing content has to match too.
  Util::DirectoryCopy(dir + "/src", dir + "/dst", {}, true);
  EXPECT_EQ(ReadRaw(first), "one");
  // New content means a new digest and therefore a new file name beside the first copy.
  WriteRaw(dir + "/src/x.ab", "two");
  Util::DirectoryCopy(dir + "/src", dir + "/dst", {}, true);
  EXPECT_EQ(ReadRaw(dir + "/dst/x.ab." + Util::md5("two")), "two");
}

TEST(UtilDirectoryCopy, MissingSourceRaises) {
  std::string dir = FreshDir();
  try {
    Util::DirectoryCopy(dir + "/nope", dir + "/dst");
    ADD_FAILURE();
  } catch (const fs::filesystem_error& e) {
    // The exception type adds its own words around the message, so the text is searched for and
    // not compared whole.
    EXPECT_NE(std::string(e.what()).find("Source directory does not exist or could not be found: " + dir + "/nope"),
              std::string::npos);
  }
  // The source is checked before anything is created at the destination.
  EXPECT_FALSE(fs::exists(dir + "/dst"));
}

TEST(UtilDirectoryCopy, TheSecondFormSkipsWholeDestinationFolders) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/src/keep.meta", "k");
  WriteRaw(dir + "/src/editor_only/x.txt", "x");
  WriteRaw(dir + "/src/editor_only/deep/y.txt", "y");
  WriteRaw(dir + "/src/game/z.txt", "z");
  // Here the list names folders. Everything under editor_only is left out, including deep/y.txt,
  // while keep.meta is copied because this form has no ".meta" filter of its own.
  Util::DirectoryCopy_1(dir + "/src", dir + "/dst", {"editor_only"}, false);
  EXPECT_EQ(Listing(dir + "/dst"), (std::vector<std::string>{"game/z.txt", "keep.meta"}));
}

// A dot name is ignored at the top level, as a folder inside the path and as the final name. The
// .meta, .rb and .iml files are ignored by their endings, and the last two rows show ordinary
// paths passing.
TEST(UtilFiles, IsIgnoreFileTable) {
  struct Case {
    const char* path;
    bool ignored;
  } cases[] = {{".gitignore", true},      {"a/.idea/workspace.xml", true}, {"a/b.meta", true},
               {"x/.vscode/s.json", true}, {"tool.rb", true},              {"proj.iml", true},
               {"dir/.hidden", true},      {"dir/visible.txt", false},     {"Bundles/Android/ui.ab", false}};
  for (const auto& c : cases) EXPECT_EQ(Util::IsIgnoreFile(c.path), c.ignored) << c.path;
}

TEST(UtilZipArchives, PackZipNamesEntriesRelativeAndLeavesIgnoredFilesOut) {
  std::string dir = FreshDir();
  for (std::string src : {dir + "/src", dir + "/src/"}) {  // with and without a final "/"
    WriteRaw(dir + "/src/a.txt", "alpha");
    WriteRaw(dir + "/src/sub/b.bin", std::string(100000, 'b'));
    WriteRaw(dir + "/src/sub/.hidden", "h");
    WriteRaw(dir + "/src/c.meta", "m");
    std::string zip = dir + "/out.zip";
    // The target starts as a file that is no archive, so PackZip has to replace it and cannot
    // append to it.
    WriteRaw(zip, "stale");
    Util::PackZip(src, zip);
    // The listing is sorted because this test makes no demand on entry order. Names must not start
    // with "/" or "src/", whichever way the folder was spelled.
    EXPECT_EQ(Output("unzip -Z1 '" + zip + "' | sort"), "a.txt\nsub/b.bin\n") << src;
    EXPECT_EQ(Output("unzip -p '" + zip + "' sub/b.bin"), std::string(100000, 'b'));
    EXPECT_EQ(Shell("unzip -tq '" + zip + "' > /dev/null"), 0);  // CRCs check out
  }
}

TEST(UtilZipArchives, ZipFolderKeepsListingOrderAndSkipsReleaseArchives) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/game/b.txt", "b");
  WriteRaw(dir + "/game/a/inner.txt", "inner");
  WriteRaw(dir + "/game/c.txt", "c");
  WriteRaw(dir + "/game/release.zip", "old release");
  WriteRaw(dir + "/game/x/develop.zip", "old develop");
  // The archive may be written inside the folder it zips; it does not contain itself.
  std::string zip = dir + "/game/out.zip";
  Util::ZipFolder(dir + "/game", zip);
  // No sort here, since the order is what is tested: the content of folder a comes before b.txt
  // and c.txt. The release.zip and develop.zip files are left out at both depths.
  EXPECT_EQ(Output("unzip -Z1 '" + zip + "'"), "a/inner.txt\nb.txt\nc.txt\n");
  EXPECT_EQ(Output("unzip -p '" + zip + "' a/inner.txt"), "inner");
  EXPECT_EQ(Shell("unzip -tq '" + zip + "' > /dev/null"), 0);
  // Each of the three entries is deflated, even those holding a single byte.
  EXPECT_EQ(Output("unzip -Zv '" + zip + "' | grep -c 'compression method:.*deflated'"), "3\n");
}

}  // namespace
}  // namespace Halvorn
