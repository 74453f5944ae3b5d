/*
 * Tests AssetHelper on a small real folder tree, rebuilt for each test. The assets folder is a
 * static setting of the helper, so SetUp points it at the tree and TearDown clears it, keeping one
 * test's folder out of the next. A file placed beside the assets folder gives escaping paths a
 * real target, so a refusal can't be mistaken for a missing file.
 */
#include "platform/android/AssetHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace Android {
namespace {

using namespace std::string_literals;

class AssetHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("HALVORN_TEST_TMP");
    // An empty variable counts as unset and falls back to gtest's temporary folder.
    fs::path base = env && *env ? env : ::testing::TempDir();
    // Each test has a folder of its own name, emptied first so that leftovers of an earlier run
    // can't satisfy it.
    root_ = base / "android" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    Put("assets/stage", "Develop");
    // The s suffix keeps the leading zero byte; as a plain C string the content would end before
    // it and be empty.
    Put("assets/Bundles/Android/ui/main.ab", "\x00\x01bundle"s);
    Put("assets/LuaPlain/init.lua", "return 1");
    Put("secret.txt", "outside the assets");
    fs::create_directories(root_ / "assets/folder");
    AssetHelper::SetAssetsFolder((root_ / "assets").string() + "/");
  }
  void TearDown() override { AssetHelper::SetAssetsFolder(""); }
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((root_ / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // test reads them.
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  fs::path root_;
};

TEST_F(AssetHelperTest, AcceptsRelativePathsAndBothPackageForms) {
  const char* forms[] = {"Bundles/Android/ui/main.ab", "jar:file:///data/app/base.apk!/assets/Bundles/Android/ui/main.ab",
                         "/data/app/base.apk!/assets/Bundles/Android/ui/main.ab"};
  for (const char* form : forms) {
    EXPECT_TRUE(AssetHelper::isAssetExists(form)) << form;
    EXPECT_EQ(AssetHelper::getAssetBytes(form), "\x00\x01bundle"s) << form;
    EXPECT_EQ(AssetHelper::AssetName(form), "Bundles/Android/ui/main.ab") << form;
    EXPECT_EQ(AssetHelper::ToFilePath(form), (root_ / "assets/Bundles/Android/ui/main.ab").string()) << form;
  }
  EXPECT_EQ(AssetHelper::getAssetString("stage"), "Develop");
}

TEST_F(AssetHelperTest, NamesThatEscapeTheAssetsFolderNameNothing) {
  // Several of these would reach an existing file if taken loosely: the absolute path names the
  // real secret.txt, and "stage\0.png" cut at its zero byte would name the asset "stage".
  const std::string escapes[] = {"../secret.txt", "LuaPlain/../../secret.txt", "/etc/passwd",
                                 (root_ / "secret.txt").string(), "jar:file:///x.apk!/assets/../secret.txt",
                                 "..\\secret.txt", "stage\0.png"s, "", "jar:http://x!/assets/stage", "jar:file:///x.apk"};
  for (const auto& path : escapes) {
    EXPECT_FALSE(AssetHelper::isAssetExists(path)) << path;
    EXPECT_EQ(AssetHelper::getAssetBytes(path), std::nullopt) << path;
    EXPECT_EQ(AssetHelper::getAssetString(path), std::nullopt) << path;
  }
}

TEST_F(AssetHelperTest, OnlyRegularFilesAreAssets) {
  // The folder does exist on disk, so this fails if the helper tests mere existence.
  EXPECT_FALSE(AssetHelper::isAssetExists("folder"));
  EXPECT_FALSE(AssetHelper::isAssetExists("missing.txt"));
  EXPECT_EQ(AssetHelper::getAssetBytes("folder"), std::nullopt);
  EXPECT_EQ(AssetHelper::getAssetBytes("missing.txt"), std::nullopt);
}

TEST_F(AssetHelperTest, WithoutAFolderTheClassIsMissing) {
  // The file "stage" is still on disk; only the cleared setting makes it unreachable.
  AssetHelper::SetAssetsFolder("");
  EXPECT_FALSE(AssetHelper::IsAvailable());
  EXPECT_FALSE(AssetHelper::isAssetExists("stage"));
  EXPECT_EQ(AssetHelper::ToFilePath("stage"), std::nullopt);
}

}  // namespace
}  // namespace Android
