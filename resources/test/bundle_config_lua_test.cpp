// The Lua surface of the bundle-name maps.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "resources/BundleConfig.h"
#include "resources/BundleEditor.h"

namespace Halvorn {
namespace {

// The maps and rules under test are statics, so they are cleared on both sides of each test. The
// Lua state is a member and therefore new for each test, which keeps globals and cached tables
// from carrying over.
class BundleConfigLuaTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object and its Lua state are constructed.
  static void SetUpTestSuite() { RegisterBundleConfigLua(); }
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    BundleConfig::Reset();
    BundleConfig::BundleSettingDic.reset();
    BundleEditor::ProjectRoot.clear();
  }
  Lua::State lua;
};

// The strategy is compared inside Lua, which checks that the enum value read from a setting equals
// the one published in the enum table. A map that does not exist arrives as nil, not as an empty
// table.
TEST_F(BundleConfigLuaTest, MembersAsLuaSeesThem) {
  auto r = lua.DoString(R"(
    local C = Halvorn.BundleConfig
    return C.BaseDir, C.Default.Dir, C.Default.UsedMD5Name, C.Default.Strategy == Halvorn.BundlePackStrategy.LastDir,
           C.GetFirstDir("icons/a"), C.BundleNameMap() == nil)");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].As<std::string>(), "Assets/BundleResources");
  EXPECT_EQ(r[1].As<std::string>(), "Assets/BundleResources");
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_EQ(r[4].As<std::string>(), "icons");
  EXPECT_TRUE(r[5].As<bool>());  // no configuration bundle
}

// Assigning a Lua table fills the C++ map, and assigning nil empties the pointer again. The marker
// field is written only to the Lua table, so finding it on a second call proves the same table
// came back.
TEST_F(BundleConfigLuaTest, CachesAreReadAndSetAsTables) {
  lua.DoString(R"(Halvorn.BundleConfig.BundleNameMapCache = {["ui/icons"] = "ui/icons_b"})");
  ASSERT_TRUE(BundleConfig::BundleNameMapCache);
  EXPECT_EQ(BundleConfig::BundleNameMapCache->at("ui/icons"), "ui/icons_b");
  EXPECT_EQ(lua.DoString(R"(return Halvorn.BundleConfig.BundleNameMap()["ui/icons"])")[0].As<std::string>(),
            "ui/icons_b");
  // The getter hands out one table per map, not a copy per call; a new map is a new table.
  EXPECT_TRUE(lua.DoString(R"(local C = Halvorn.BundleConfig
    local a = C.BundleNameMap() a.marker = "seen"
    return C.BundleNameMap() == a and C.BundleNameMap().marker == "seen")")[0].As<bool>());
  // Replacing the map must also retire the table handed out before; otherwise Lua would go on
  // seeing icons_b and the marker.
  lua.DoString(R"(Halvorn.BundleConfig.BundleNameMapCache = {["ui/icons"] = "ui/icons_c"})");
  EXPECT_TRUE(lua.DoString(R"(local m = Halvorn.BundleConfig.BundleNameMap()
    return m["ui/icons"] == "ui/icons_c" and m.marker == nil)")[0].As<bool>());
  lua.DoString("Halvorn.BundleConfig.BundleNameMapCache = nil");
  EXPECT_FALSE(BundleConfig::BundleNameMapCache);
  // The reversed object has values as keys, so {"k": "v"} is read back through m.v.
  auto rev = lua.DoString(R"(local m = Halvorn.BundleConfig.ReadJsonReverse('{"k": "v"}') return m.v)");
  EXPECT_EQ(rev[0].As<std::string>(), "k");
  EXPECT_TRUE(lua.DoString(R"(return Halvorn.BundleConfig.ReadJson('[') == nil)")[0].As<bool>());
}

// The two output parameters become extra return values after the found flag; when no rule applies
// they are nil.
TEST_F(BundleConfigLuaTest, GetBundleSettingReturnsItsOutputs) {
  const char* tmp = std::getenv("HALVORN_TEST_TMP");
  auto root = std::filesystem::path(tmp ? tmp : ::testing::TempDir()) / "bundle_config_lua";
  auto file = root / BundleEditor::kRulesFile;
  std::filesystem::create_directories(file.parent_path());
  // The unnamed stream is closed at the end of the statement, so the rules are on disk before
  // anything reads them. The folder has to exist already, because opening a stream does not create
  // one.
  std::ofstream(file) << R"([{"Dir": "Assets/BundleResources/x", "Strategy": 2}])";
  BundleEditor::ProjectRoot = root.string();
  // Only the last extension is stripped: x/y.bytes.txt gives x/y.bytes, as bundle name and as key
  // alike, since this rule uses no MD5.
  auto r = lua.DoString(R"(return Halvorn.BundleConfig.GetBundleSetting("x/y.bytes.txt"))");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<std::string>(), "x/y.bytes");
  EXPECT_EQ(r[2].As<std::string>(), "x/y.bytes");
  auto miss = lua.DoString(R"(return Halvorn.BundleConfig.GetBundleSetting("z/a.txt"))");
  EXPECT_FALSE(miss[0].As<bool>());
  EXPECT_TRUE(miss[1].IsNil() && miss[2].IsNil());
  auto packs = lua.DoString(R"(local p = Halvorn.BundleConfig.Packs() return #p, p[1].Dir, p[1].Strategy)");
  EXPECT_EQ(packs[0].As<int>(), 1);
  EXPECT_EQ(packs[1].As<std::string>(), "Assets/BundleResources/x");
  EXPECT_EQ(packs[2].As<int>(), 2);
  // A setting created and filled in Lua works like one read from rules. The true argument turns
  // MD5 naming off for this call, which is what makes the plain name ui/a/b predictable.
  auto name = lua.DoString(R"(
    local s = Halvorn.BundleSetting()
    s.Dir = "ui" s.Strategy = Halvorn.BundlePackStrategy.SingleFile
    return s:GetBundleName("a/b", true))");
  EXPECT_EQ(name[0].As<std::string>(), "ui/a/b");
}

}  // namespace
}  // namespace Halvorn
