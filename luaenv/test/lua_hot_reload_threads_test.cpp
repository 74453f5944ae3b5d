// Hot reload across threads: files written on disk reach the reload set through the watcher's
// thread while the main thread reloads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "luaenv/LuaFileWatcher.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;

class HotReloadOnDisk : public ::testing::Test {
 protected:
  // The folders have to exist before the watcher is created, and dataPath must already point into
  // this test's tree. The process id and test name keep parallel runs apart, and remove_all clears
  // what an aborted run left.
  void SetUp() override {
    const char* env = std::getenv("HALVORN_TEST_TMP");
    root_ = fs::path(env && *env ? env : ::testing::TempDir()) /
            ("hot-reload-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    folder_ = root_ / "Product" / "Lua" / "v2";
    fs::create_directories(folder_ / "ui" / "main");
    savedDataPath_ = Engine::Application::dataPath;
    Engine::Application::dataPath = (root_ / "data").string();
    // Stands in for the real hotfix function and records each name with a ";" so that a test can
    // read which modules were reloaded and in what order.
    lua_.DoString("HOT = '' function hotfix(name) HOT = HOT .. name .. ';' end");
    LuaFileWatcher::CreateLuaFileWatcher(lua_);
    ASSERT_TRUE(LuaFileWatcher::Instance && LuaFileWatcher::Instance->IsWatching());
  }
  void TearDown() override {
    // Order matters. The watcher stops first so that no new names arrive, then a do-nothing
    // function lets Reload empty the static set for the next test. Replacing the function also
    // drops any lambda that still refers to a finished test's locals.
    LuaFileWatcher::DisposeWatcher();
    LuaFileWatcher::ReloadFunction = [](const std::string&) {};
    LuaFileWatcher::Reload();
    LuaFileWatcher::ReloadFunction = nullptr;
    Engine::Application::dataPath = savedDataPath_;
    fs::remove_all(root_);
  }
  void Save(const fs::path& rel, const std::string& text = "return {}\n") {
    fs::create_directories((folder_ / rel).parent_path());
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement.
    std::ofstream(folder_ / rel, std::ios::binary) << text;
  }
  // Waits until the set holds `n` names; a watcher that never reports fails here, not by hanging.
  static std::vector<std::string> WaitForNames(size_t n) {
    // Waits about 20 seconds at most. On timeout the names found so far are returned, so the
    // caller's comparison shows what is missing.
    for (int i = 0; i < 2000; ++i) {
      auto names = LuaFileWatcher::ChangedFiles();
      if (names.size() >= n) return names;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return LuaFileWatcher::ChangedFiles();
  }

  fs::path root_, folder_;
  std::string savedDataPath_;
  Lua::State lua_;
  Engine::LogCapture log_;
};

TEST_F(HotReloadOnDisk, AChangedFileReachesTheReloadSet) {
  Save("ui/main/view.lua");
  // A module is named by its path below the watched folder, with forward slashes and without
  // ".lua".
  EXPECT_EQ(WaitForNames(1), std::vector<std::string>{"ui/main/view"});
  LuaFileWatcher::Reload();
  EXPECT_EQ(lua_.Global<std::string>("HOT"), "ui/main/view;");
  EXPECT_TRUE(LuaFileWatcher::ChangedFiles().empty());
}

TEST_F(HotReloadOnDisk, OtherFilesAreIgnoredAndNewFoldersAreWatched) {
  // Neither file ends in ".lua". Had either been accepted, its name would show up in the exact
  // comparison at the end.
  Save("notes.txt");
  Save("ui/main/view.lua.bak");
  fs::create_directories(folder_ / "late" / "deep");
  // The watcher adds the new folders when it sees them; a file written right away may land
  // before that, so keep saving until it is seen.
  std::vector<std::string> names;
  for (int i = 0; i < 200 && names.empty(); ++i) {
    Save("late/deep/x.lua");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    names = LuaFileWatcher::ChangedFiles();
  }
  Save("z.lua");
  names = WaitForNames(2);
  // The file in the new folder may have been saved many times, but the set holds its name once.
  EXPECT_EQ(names, (std::vector<std::string>{"late/deep/x", "z"}));
}

TEST_F(HotReloadOnDisk, RepeatedSavesWhileReloadingAreNeitherLostNorDoubled) {
  std::vector<std::string> reloaded;
  // The vector has no lock, so the test relies on the function being called from Reload on this
  // thread and not from the watcher's.
  LuaFileWatcher::ReloadFunction = [&reloaded](const std::string& n) { reloaded.push_back(n); };
  constexpr int kFiles = 20;
  std::thread writer([this] {
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < kFiles; ++i) Save("m" + std::to_string(i) + ".lua", std::to_string(round));
  });
  for (int i = 0; i < 2000; ++i) {
    LuaFileWatcher::Reload();
    std::set<std::string> seen(reloaded.begin(), reloaded.end());
    // Can stop while the writer is still in a later round, since each file needs to be seen only
    // once.
    if (seen.size() == kFiles && LuaFileWatcher::ChangedFiles().empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Joining first ends all writes before the last Reload and the final counts.
  writer.join();
  LuaFileWatcher::Reload();
  std::set<std::string> seen(reloaded.begin(), reloaded.end());
  EXPECT_EQ(seen.size(), static_cast<size_t>(kFiles));
  // Three rounds of 20 files make 60 saves. Saves that fall between two reloads may merge into one
  // name, so fewer is fine but more would mean doubled reports.
  EXPECT_LE(reloaded.size(), static_cast<size_t>(3 * kFiles)) << "a name per save at most";
}

TEST_F(HotReloadOnDisk, AReloadMayStopTheWatcherWhileFilesKeepChanging) {
  std::atomic<bool> stop{false};
  std::thread writer([this, &stop] {
    // Cycles through five files without pause, so changes keep arriving while the watcher is being
    // taken down.
    for (int i = 0; !stop; ++i) Save("busy" + std::to_string(i % 5) + ".lua");
  });
  WaitForNames(1);
  // Stops the watcher from inside the reload it is running. With several names waiting this may
  // run more than once, and TearDown disposes again, so a repeated DisposeWatcher has to be
  // harmless.
  LuaFileWatcher::ReloadFunction = [](const std::string&) { LuaFileWatcher::DisposeWatcher(); };
  LuaFileWatcher::Reload();
  // Must be set before the join, because the writer loops until it sees the flag.
  stop = true;
  writer.join();
  EXPECT_FALSE(LuaFileWatcher::Instance);
}

}  // namespace
}  // namespace Halvorn
