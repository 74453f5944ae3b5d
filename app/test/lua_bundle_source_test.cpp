// Lua sources served from packed Lua group bundles: the packer's output read back through the
// module loader, as a shipped app reads its code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Main.h"
#include "app/test/AppFixture.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "tools/halvorn-pack/Packer.h"

namespace Halvorn::AppTest {
namespace {

namespace fs = std::filesystem;

// Tests write a small project with Put, turn it into bundles with Pack, and read modules back
// through ResMgr or LuaModule. The project folder is emptied for each test, while the packaged
// folder that receives the bundles is shared by the whole process.
class LuaBundleSourceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Must follow the base SetUp, which installs an entry with plain Lua switched on.
    AppEntry::SetCurrent(&app_);  // plain folders off, as in a shipped app
    project_ = fs::path(DataDir()).parent_path() / "lua-project";
    fs::remove_all(project_);
    Put("Assets/BundleResources/confs/bundle.txt", "[]");
    Reset();
  }
  void TearDown() override {
    Reset();
    AppFixture::TearDown();
  }
  // Forgets the cached bundle records and maps before unloading the bundles, so no cache entry
  // outlives the bundle it was made from.
  static void Reset() {
    ResMgr::ClearLuaBundles();
    ResMgr::ClearBundleConf();
    Engine::AssetBundle::UnloadAllAssetBundles(true);
  }
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories((project_ / rel).parent_path());
    std::ofstream(project_ / rel, std::ios::binary) << text;
  }
  // Resets after packing so the next read opens the new output and not bundles or maps cached from
  // an earlier pack.
  void Pack() {
    Pack::Packer packer({project_.string(), PackagedDir(), "Android"});
    ASSERT_TRUE(packer.Run()) << (packer.Errors().empty() ? "" : packer.Errors().front());
    Reset();
  }
  // Counts by name instead of stopping at the first match, so a bundle opened twice shows up as 2.
  static int OpenLuaBundles(const std::string& name) {
    int n = 0;
    for (auto& b : Engine::AssetBundle::GetAllLoadedAssetBundles()) n += b->bundleName() == name;
    return n;
  }

  // A member of the fixture, so each test gets its own switch values. The base TearDown clears the
  // current entry before this object is destroyed.
  struct ShippedApp : AppEntry {
    void GotoGame() override {}
    void FinishHotUpdate() override {}
    Engine::Component* RoutineHost() override { return nullptr; }
  } app_;
  fs::path project_;
};

TEST_F(LuaBundleSourceTest, RequireReadsTheGroupBundleOnceAndBytesArriveUnchanged) {
  // The carriage returns show whether the file's bytes were altered on the way. The doubled
  // backslashes leave escapes for Lua to evaluate, so raw becomes the two bytes 0x00 and 0xFF.
  const std::string a = "-- a\r\nreturn { name = 'a', where = debug.getinfo(1, 'S').source, raw = '\\0\\255' }\r\n";
  Put("Product/Lua/Game/A.lua", a);
  Put("Product/Lua/game/b.lua", "return { b = require('Game/A').name }\n");
  Put("Product/Lua/init.lua", "return 'root'\n");
  Pack();

  // GetLuaFile takes the path by reference and may replace it with the key it found; here the
  // plain key matches and stays as it is.
  std::string rel = "game/a.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(rel), a);
  EXPECT_EQ(rel, "game/a.lua");

  auto& module = LuaModule::Instance();
  Lua::Table b = module.CallScript("Game/B").As<Lua::Table>();
  EXPECT_EQ(b.Get<std::string>("b"), "a");
  Lua::Table t = module.CallScript("Game/A").As<Lua::Table>();
  EXPECT_EQ(t.Get<std::string>("where"), "@game/a.lua");  // named after the file actually read
  // The explicit length is needed because a C string would end at the zero byte.
  EXPECT_EQ(t.Get<std::string>("raw"), std::string("\0\xff", 2));
  EXPECT_EQ(module.CallScript("Init").As<std::string>(), "root");

  // Game/A.lua and game/b.lua share one group despite the different case of their folders, and
  // init.lua goes to the root group. Reading A both directly and through require still leaves one
  // cache entry and one open bundle for its group.
  EXPECT_EQ(ResMgr::luaBundleInfoCaches.size(), 2u);  // lgame/game and lgame/root
  EXPECT_EQ(OpenLuaBundles("lgame/game"), 1);
}

// The map has no util/x.lua, so the lookup falls back to v2/util/x.lua and writes that key into
// rel. LuaFileExist takes the name without its extension and ignores case.
TEST_F(LuaBundleSourceTest, VersionedKeysAreTheFallback) {
  Put("Product/Lua/v2/util/x.lua", "return 'v2'\n");
  Pack();
  std::string rel = "util/x.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(rel), "return 'v2'\n");
  EXPECT_EQ(rel, "v2/util/x.lua");
  EXPECT_TRUE(ResMgr::LuaFileExist("util/x"));
  EXPECT_TRUE(ResMgr::LuaFileExist("UTIL/X"));
  EXPECT_FALSE(ResMgr::LuaFileExist("util/y"));
}

// The miss is settled from the map alone: neither a cache entry nor an open bundle results.
TEST_F(LuaBundleSourceTest, AModuleOutsideTheMapOpensNoBundle) {
  Put("Product/Lua/game/a.lua", "return 1\n");
  Pack();
  std::string rel = "game/missing.lua";
  EXPECT_FALSE(ResMgr::GetLuaFile(rel));
  EXPECT_TRUE(ResMgr::luaBundleInfoCaches.empty());
  EXPECT_EQ(OpenLuaBundles("lgame/game"), 0);
}

// The map lists the module but its bundle file is moved away, so the read fails with one error.
// Once the file is back the same read succeeds, which shows that the failure was not cached.
TEST_F(LuaBundleSourceTest, AGroupThatFailedToOpenIsTriedAgain) {
  Put("Product/Lua/game/a.lua", "return 1\n");
  Pack();
  const fs::path file = fs::path(PackagedDir()) / "Bundles/Android/lgame/game";
  const fs::path aside = file.string() + ".aside";
  fs::rename(file, aside);
  std::string rel = "game/a.lua";
  EXPECT_FALSE(ResMgr::GetLuaFile(rel));
  EXPECT_EQ(log.Count("LoadBundleFromFile failed, file not exists!, relPath: lgame/game", Engine::LogType::Error), 1);
  fs::rename(aside, file);
  rel = "game/a.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(rel), "return 1\n");
}

TEST_F(LuaBundleSourceTest, ClearBundleConfReadsTheMapsAgain) {
  Put("Product/Lua/game/a.lua", "return 1\n");
  Pack();
  EXPECT_TRUE(ResMgr::LuaFileExist("game/a"));
  auto first = ResMgr::ConfBundle();
  ASSERT_TRUE(first);
  EXPECT_EQ(ResMgr::ConfBundle(), first) << "loaded once, then kept";

  Put("Product/Lua/game/new.lua", "return 2\n");
  // Runs the packer directly because Pack() would also reset the maps whose staleness is being
  // tested.
  Pack::Packer packer({project_.string(), PackagedDir(), "Android"});
  ASSERT_TRUE(packer.Run());
  EXPECT_FALSE(ResMgr::LuaFileExist("game/new")) << "the cached maps still hold the old list";
  ResMgr::ClearBundleConf();
  // The handle taken earlier is still held, so the old bundle can be asked whether clearing
  // unloaded it.
  EXPECT_TRUE(first->isUnloaded());
  EXPECT_TRUE(ResMgr::LuaFileExist("game/new"));
}

struct PlainCase {
  bool plainSwitch;
  bool debugBuild;
  const char* stage;
  const char* expected;
};

// The plain copy needs the switch on and, besides that, either the Develop stage or a debug build.
// With the switch on, Production alone gives the bundle, while Production with a debug build gives
// the plain text.
TEST_F(LuaBundleSourceTest, PlainCopiesWinOnlyWhereUncheckedCodeMayRun) {
  Put("Product/Lua/game/a.lua", "return 'bundle'\n");
  Pack();
  WriteLua("game/a.lua", "return 'plain'\n");
  const PlainCase cases[] = {
      {false, false, "Develop", "return 'bundle'\n"},
      {true, false, "Develop", "return 'plain'\n"},
      {true, false, "Production", "return 'bundle'\n"},
      {true, true, "Production", "return 'plain'\n"},
  };
  // The cases share one pack with no reset between them, so switch, build kind and stage have to
  // be consulted at each read and not remembered from the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + (c.plainSwitch ? " plain" : "") + (c.debugBuild ? " debug" : ""));
    app_.DebugPlainLua = c.plainSwitch;
    Engine::Application::isDebugBuild = c.debugBuild;
    SetStage(c.stage);
    std::string rel = "game/a.lua";
    EXPECT_EQ(ResMgr::GetLuaFile(rel), c.expected);
  }
  Engine::Application::isDebugBuild = false;
}

}  // namespace
}  // namespace Halvorn::AppTest
