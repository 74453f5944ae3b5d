// The preference store: typed values, defaults, and a file that survives a reopen.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/PlayerPrefs.h"

using namespace Engine;

namespace {

std::string TempDir(const std::string& name) {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  std::filesystem::path base = env ? env : ::testing::TempDir();
  auto dir = base / ("player_prefs_" + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void TearDown() override { PlayerPrefs::Close(); }
};

TEST_F(PlayerPrefsTest, TypedValuesAndDefaults) {
  PlayerPrefs::Close();  // a fresh store in memory
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);
  PlayerPrefs::SetInt("level", 12);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetString("name", std::string("a\0b", 3));
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), std::string("a\0b", 3)) << "texts keep every byte";
  EXPECT_EQ(PlayerPrefs::GetString("level", "other type"), "other type") << "a value of another type reads as absent";
  EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
  PlayerPrefs::SetString("level", "now a text");
  EXPECT_EQ(PlayerPrefs::GetInt("level", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("level"), "now a text");
  EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteKey("volume");
  EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsTest, SurvivesAReopen) {
  std::string dir = TempDir("reopen");
  std::string path = dir + "/sub/prefs.db";
  ASSERT_TRUE(PlayerPrefs::Open(path)) << "creates missing folders";
  PlayerPrefs::SetString("greeting", "value");
  PlayerPrefs::SetInt("count", -3);
  PlayerPrefs::SetFloat("ratio", 3.5f);
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey("count")) << "after Close the store is a new one in memory";

  ASSERT_TRUE(PlayerPrefs::Open(path));
  EXPECT_EQ(PlayerPrefs::GetString("greeting"), "value");
  EXPECT_EQ(PlayerPrefs::GetInt("count"), -3);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ratio"), 3.5f);
  PlayerPrefs::DeleteKey("count");
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(path));
  EXPECT_FALSE(PlayerPrefs::HasKey("count"));
  EXPECT_TRUE(PlayerPrefs::HasKey("ratio"));
}

TEST_F(PlayerPrefsTest, UnopenableFileFallsBackToMemory) {
  std::string dir = TempDir("bad");
  std::filesystem::create_directories(dir + "/a-folder");
  EXPECT_FALSE(PlayerPrefs::Open(dir + "/a-folder"));
  PlayerPrefs::SetInt("x", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

}  // namespace
