/*
 * Checks the rules that keep a file path inside a given directory. Problem judges the text of a
 * relative path alone, Join applies such a path to a root, and Within tests a full path against a
 * list of roots. The last two also look at the file system, so a symbolic link that leads out of
 * the root is refused even when the text looks harmless. Those tests build their own directories
 * and links first.
 */
#include "core/SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/test/util_test_dir.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

using namespace std::string_literals;

// Problem returns the reason for a refusal, or an empty text for an acceptable path. Only a
// component that is exactly two dots is refused, so "..." and "a.." pass. A backslash does not
// separate components, so "..\x" is reported for its backslash.
TEST(SafePathProblem, RefusesEscapesAndOddCharacters) {
  const std::pair<std::string, const char*> refused[] = {
      {"", "is empty"},
      {"../x", "contains a \"..\" component"},
      {"..", "contains a \"..\" component"},
      {"a/../../x", "contains a \"..\" component"},
      {"a/..", "contains a \"..\" component"},
      {"/etc/passwd", "is absolute"},
      {"a\\b", "contains a backslash"},
      {"..\\x", "contains a backslash"},
      {"a\0b"s, "contains a NUL character"},
  };
  for (const auto& [path, why] : refused) EXPECT_EQ(SafePath::Problem(path), why) << path;
  for (const char* ok : {"a", "a/b.txt", "./a", "a//b", "a/./b", "...", "..a", "a..", "Bundles/Android/ui.ab", "dir/"})
    EXPECT_EQ(SafePath::Problem(ok), "") << ok;
}

TEST(SafePathJoin, JoinsUnderTheRoot) {
  // A root with or without a trailing slash gives the same result, with no doubled slash.
  EXPECT_EQ(SafePath::Join("/data/files/", "a/b.txt"), "/data/files/a/b.txt");
  EXPECT_EQ(SafePath::Join("/data/files", "a/b.txt"), "/data/files/a/b.txt");
  EXPECT_EQ(SafePath::Join("/data/files", "../secret"), std::nullopt);
  EXPECT_EQ(SafePath::Join("/data/files", "/etc/passwd"), std::nullopt);
  EXPECT_EQ(SafePath::Join("/data/files", "."), std::nullopt);  // the root itself
  // An empty root is refused, as there would be no directory to hold the path in.
  EXPECT_EQ(SafePath::Join("", "a"), std::nullopt);
}

TEST(SafePathJoin, FollowsLinksThatLeadOutside) {
  std::string dir = TestSupport::FreshDir();
  fs::create_directories(dir + "/root/inner");
  fs::create_directories(dir + "/outside");
  fs::create_directory_symlink(dir + "/outside", dir + "/root/out");
  fs::create_directory_symlink(dir + "/root/inner", dir + "/root/in");
  EXPECT_EQ(SafePath::Join(dir + "/root", "out/x.txt"), std::nullopt);
  // A link that stays inside the root is allowed, and the result keeps the link's name instead of
  // the resolved target.
  EXPECT_EQ(SafePath::Join(dir + "/root", "in/x.txt"), dir + "/root/in/x.txt");
  // Folders that do not exist yet are accepted, so a caller can join first and create them
  // afterwards.
  EXPECT_EQ(SafePath::Join(dir + "/root", "new/folder/x.txt"), dir + "/root/new/folder/x.txt");
}

TEST(SafePathWithin, AcceptsOnlyPathsStrictlyInsideARoot) {
  std::string dir = TestSupport::FreshDir();
  fs::create_directories(dir + "/doc");
  fs::create_directories(dir + "/cache");
  fs::create_directories(dir + "/doc2");
  fs::create_directory_symlink(dir + "/doc2", dir + "/doc/link");
  // One root has a trailing slash and the other has none; both must match their own files.
  const std::vector<std::string> roots = {dir + "/doc", dir + "/cache/"};
  const std::pair<std::string, bool> cases[] = {
      {dir + "/doc/a.txt", true},
      {dir + "/doc/sub/deep/a.txt", true},
      {dir + "/cache/tmp.bin", true},
      {dir + "/doc", false},          // the root itself
      {dir + "/doc/", false},
      {dir + "/doc2/a.txt", false},   // shares the root's prefix, lies beside it
      {dir + "/doc/../doc2/a.txt", false},
      {dir + "/doc/link/a.txt", false},  // a link out of the root
      {dir + "/doc/a\\b", false},
      {dir + "/doc/a\0b"s, false},
      {"/etc/passwd", false},
      {"", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(SafePath::Within(path, roots).has_value(), ok) << path;
  // With no roots given, nothing is accepted.
  EXPECT_EQ(SafePath::Within(dir + "/doc/a.txt", {}), std::nullopt);
}

}  // namespace
}  // namespace Halvorn
