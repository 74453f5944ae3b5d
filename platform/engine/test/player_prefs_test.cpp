// The preference store: typed values, defaults, and a file that survives a reopen.
#include <gtest/gtest.h>
#include "platform/engine/EngineLog.h"
#include <unistd.h>
#include <fstream>

#include <filesystem>

#include "platform/engine/PlayerPrefs.h"

using namespace Engine;

namespace {

// Gives a test its own folder path, below the folder named by an environment variable or else
// below the test framework's temporary folder. What an earlier run left there is deleted, and the
// folder is not made again, so a test either creates it or lets Open do so. The tests work on
// PlayerPrefs, one store shared by the whole process: Open ties it to a file, Close drops it for
// an empty one in memory, and the getters and setters act on whichever is current. Opening,
// closing and opening again is how the tests tell what reached the disk.
std::string TempDir(const std::string& name) {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  std::filesystem::path base = env ? env : ::testing::TempDir();
  auto dir = base / ("player_prefs_" + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}

class PlayerPrefsTest : public ::testing::Test {
 protected:
  // The store is static, so without this the values and the open file of one test would carry over
  // into the next. It also runs when an ASSERT ends a test early.
  void TearDown() override { PlayerPrefs::Close(); }
};

TEST_F(PlayerPrefsTest, TypedValuesAndDefaults) {
  PlayerPrefs::Close();  // a fresh store in memory
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);
  PlayerPrefs::SetInt("level", 12);
  PlayerPrefs::SetFloat("volume", 0.25f);
  // The length is given because a string built from the bare literal would stop at the zero byte;
  // both sides would then be "a" and the check would pass for nothing.
  PlayerPrefs::SetString("name", std::string("a\0b", 3));
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), std::string("a\0b", 3)) << "texts keep every byte";
  EXPECT_EQ(PlayerPrefs::GetString("level", "other type"), "other type") << "a value of another type reads as absent";
  // The default of -1 tells "absent" from a converted value, as 0.25 cut to an integer would read
  // 0.
  EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
  // A key holds one value of one type. Writing a text over the number replaces both, so the old
  // integer can no longer be read.
  PlayerPrefs::SetString("level", "now a text");
  EXPECT_EQ(PlayerPrefs::GetInt("level", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("level"), "now a text");
  EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteKey("volume");
  EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteAll();
  // The key "name" had not been deleted by itself, so its absence shows that DeleteAll did the
  // work.
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsTest, SurvivesAReopen) {
  std::string dir = TempDir("reopen");
  // Neither the test's folder nor "sub" exists at this point, since TempDir has removed the tree.
  std::string path = dir + "/sub/prefs.db";
  ASSERT_TRUE(PlayerPrefs::Open(path)) << "creates missing folders";
  PlayerPrefs::SetString("greeting", "value");
  PlayerPrefs::SetInt("count", -3);
  PlayerPrefs::SetFloat("ratio", 3.5f);
  PlayerPrefs::Close();
  // With the store in memory shown to be empty, the values read after the next Open can only have
  // come from the file.
  EXPECT_FALSE(PlayerPrefs::HasKey("count")) << "after Close the store is a new one in memory";

  ASSERT_TRUE(PlayerPrefs::Open(path));
  EXPECT_EQ(PlayerPrefs::GetString("greeting"), "value");
  EXPECT_EQ(PlayerPrefs::GetInt("count"), -3);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ratio"), 3.5f);
  // A deletion has to reach the file as well: the third Open must not bring the key back, while
  // "ratio" shows that nothing else went with it.
  PlayerPrefs::DeleteKey("count");
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(path));
  EXPECT_FALSE(PlayerPrefs::HasKey("count"));
  EXPECT_TRUE(PlayerPrefs::HasKey("ratio"));
}

// A damaged store (garbage, or a folder where the file belongs) is moved aside and a fresh one
// keeps the settings from then on, also across a reopen.
TEST_F(PlayerPrefsTest, ADamagedStoreIsMovedAsideForAFreshOne) {
  for (bool folder : {false, true}) {
    std::string dir = TempDir(folder ? "folder" : "garbage");
    const std::string path = dir + "/prefs.db";
    std::filesystem::create_directories(dir);
    if (folder) {
      // The entry inside makes the folder non-empty, so a simple remove could not clear the path
      // for the new file.
      std::filesystem::create_directories(path + "/inside");
    } else {
      // The stream is a temporary that closes at the end of this statement, so all 8192 bytes are
      // in the file before Open reads it.
      std::ofstream(path) << std::string(8192, 'g');
    }
    // Made anew in each pass, so the count of one error belongs to this kind of damage alone.
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(path)) << folder;
    // Open returns true here and still leaves a problem text: an empty text means that nothing was
    // wrong, a filled one does not mean that opening failed.
    EXPECT_NE(PlayerPrefs::LastOpenProblem().find("moved aside to '" + path + ".damaged'"), std::string::npos)
        << PlayerPrefs::LastOpenProblem();
    EXPECT_EQ(log.Count("was damaged", LogType::Error), 1);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    PlayerPrefs::SetInt("x", 1);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(path));
    // The text describes the latest Open only, so a clean reopen empties it again.
    EXPECT_EQ(PlayerPrefs::LastOpenProblem(), "");
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1) << "kept on disk, not in memory";
    PlayerPrefs::Close();
  }
}

TEST_F(PlayerPrefsTest, UnopenableFileFallsBackToMemory) {
  std::string dir = TempDir("bad");
  std::filesystem::create_directories(dir + "/no-write");
  // The owner may list and enter the folder but not create a file in it.
  std::filesystem::permissions(dir + "/no-write", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes anywhere
  if (!root) {
    EXPECT_FALSE(PlayerPrefs::Open(dir + "/no-write/prefs.db"));
    EXPECT_FALSE(PlayerPrefs::LastOpenProblem().empty());
  }
  // Runs for root too, where no Open was tried; there it shows only that the store works without a
  // file.
  PlayerPrefs::SetInt("x", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
  // Write permission is given back so that a later clean-up can delete what is in the folder.
  std::filesystem::permissions(dir + "/no-write", std::filesystem::perms::owner_all);
}

}  // namespace
