// The Lua heap leak checker: snapshot paths, growth between snapshots, weak tables, the report.
#include <gtest/gtest.h>

#include "core/LuaLeakChecker.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

// Each test gets a Lua state of its own, so globals set by one script can't appear in another
// test's snapshot.
class LuaLeakCheckerTest : public ::testing::Test {
 protected:
  // Scans all tables because the map is keyed by table id, not by path. The result points into the
  // snapshot passed in, so that snapshot must outlive it; null means no table was recorded under
  // that path.
  const LuaLeakSnapshot::Table* Find(const LuaLeakSnapshot& s, const std::string& path) {
    for (const auto& [id, t] : s.tables)
      if (t.path == path) return &t;
    return nullptr;
  }
  Lua::State lua;
};

TEST_F(LuaLeakCheckerTest, SnapshotNamesTablesByTheirShortestPath) {
  // game.cache and alias are one table. It is two steps from _G through game but one through
  // alias, so only _G.alias is recorded.
  lua.DoString(R"(
    game = { cache = { 1, 2, 3 }, ["odd key"] = {} }
    local hidden = { a = 1, b = 2 }
    function game.Get() return hidden end
    setmetatable(game, { __index = {} })
    list = { {}, {} }
    alias = game.cache
  )");
  const LuaLeakSnapshot s = LuaLeakChecker::Take(lua.L(), nullptr);
  EXPECT_GT(s.Memroy, 0.0);
  EXPECT_EQ(s.PotentialLeakCount, 0) << "nothing to compare with";
  ASSERT_TRUE(Find(s, "_G.alias")) << "one table, its shortest path";
  EXPECT_EQ(Find(s, "_G.alias")->entries, 3);
  EXPECT_FALSE(Find(s, "_G.game.cache"));
  EXPECT_TRUE(Find(s, "_G.game[\"odd key\"]"));
  ASSERT_TRUE(Find(s, "_G.game.Get(hidden)")) << "tables held by upvalues are found";
  EXPECT_EQ(Find(s, "_G.game.Get(hidden)")->entries, 2);
  EXPECT_TRUE(Find(s, "_G.game.<metatable>.__index"));
  EXPECT_TRUE(Find(s, "_G.list[2]"));
  EXPECT_TRUE(Find(s, "_G.package.loaded")) << "the module table, through the globals";
}

// A table counts as grown only if the same table has more entries than in the baseline. store goes
// from 2 to 3 through fresh, items from 0 to 5 and log from 0 to 2. weak also gains an entry but
// is left out, as its values are held weakly.
TEST_F(LuaLeakCheckerTest, GrowthOfLongLivedTablesIsSuspected) {
  lua.DoString(R"(
    store = { items = {}, stable = { 1 } }
    local log = {}
    function Push(x) log[#log + 1] = x end
    weak = setmetatable({}, { __mode = "v" })
  )");
  const LuaLeakSnapshot base = LuaLeakChecker::Take(lua.L(), nullptr);
  lua.DoString(R"(
    for i = 1, 5 do store.items[i] = { i } end
    Push(1) Push(2)
    store.fresh = {}
    weak[1] = store.items[1]
    store.stable = { 1, 2, 3 }   -- a new table at an old path: not the same table
  )");
  const LuaLeakSnapshot now = LuaLeakChecker::Take(lua.L(), &base);
  // Compare reads the live state again rather than taking now, so no script may run between the
  // two calls if their results are to agree.
  const LuaLeakComparison cmp = LuaLeakChecker::Compare(lua.L(), &base);
  std::vector<std::string> paths;
  for (const auto& g : cmp.grown) paths.push_back(g.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"_G.Push(log)", "_G.store", "_G.store.items"}));
  EXPECT_EQ(now.PotentialLeakCount, 3);
  for (const auto& g : cmp.grown)
    if (g.path == "_G.store.items") {
      EXPECT_EQ(g.before, 0);
      EXPECT_EQ(g.after, 5);
    }
  EXPECT_TRUE(cmp.hasBaseline);
  EXPECT_GT(cmp.memoryAfter, cmp.memoryBefore);
}

TEST_F(LuaLeakCheckerTest, ReportNestsGrowthDownToItsDepth) {
  LuaLeakComparison data;
  data.hasBaseline = true;
  data.memoryBefore = 100;
  data.memoryAfter = 112.5;
  // A dot, a bracket or a parenthesis after a path makes the longer path its child, so _G.a(up)
  // nests under _G.a while _G.z starts a new top-level line. At depth 2 the two children of _G.a.b
  // fold into one line, yet the total still counts all 6.
  data.grown = {{"_G.a", 1, 2}, {"_G.a.b", 0, 3}, {"_G.a.b.c", 0, 1}, {"_G.a.b[1]", 0, 2}, {"_G.a(up)", 1, 4},
                {"_G.z", 2, 3}};
  EXPECT_EQ(LuaLeakChecker::Report(data, 2),
            "Lua heap: 100 KB -> 112.5 KB (+12.5 KB)\n"
            "Potential leaks: 6\n"
            "_G.a: 1 -> 2 (+1)\n"
            "  _G.a.b: 0 -> 3 (+3)\n"
            "    ... 2 more below\n"
            "  _G.a(up): 1 -> 4 (+3)\n"
            "_G.z: 2 -> 3 (+1)\n");
  EXPECT_NE(LuaLeakChecker::Report(data, 3).find("    _G.a.b.c: 0 -> 1 (+1)\n"), std::string::npos);
  LuaLeakComparison none;
  none.memoryAfter = 8;
  EXPECT_EQ(LuaLeakChecker::Report(none, 2),
            "Lua heap: 8 KB (no baseline snapshot: nothing to compare)\nPotential leaks: 0\n");
}

}  // namespace
}  // namespace Halvorn
