// The hot update's Lua surface: versions, lists, the gate configuration and a batch's fields.
#include <gtest/gtest.h>

#include "core/test/util_test_dir.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

// Runs two Lua chunks against a packed Develop configuration and checks their returned values from
// C++, so that argument passing, properties and results of the bound classes are all exercised
// without a server.
TEST(HotUpdateLua, VersionsListsConfigAndBatch) {
  // Registration is process-wide, so a repeated run of this test must not do it again.
  static bool registered = false;
  if (!registered) {
    Lua::RegisterEngineLua();
    RegisterHotUpdateLua();
    registered = true;
  }
  TestSupport::StorageEnv env;
  GateConfig::ResetForTests();
  env.Pkg("stage", "Develop");
  env.Pkg("config.json", R"({"Develop": {"Gate": "http://127.0.0.1:7801", "Hotupdate": "http://127.0.0.1:7802"}})");
  Lua::State lua;
  // The list line reads name=md5=size. Escapes such as \n pass through the raw string and are
  // resolved by Lua.
  auto r = lua.DoString(R"(
    local V = Halvorn.Version
    local a, b = V("1.10.0"), V("1.9.9")
    local list = Halvorn.FileVersionList.parse("http://cdn/", "x=" .. string.rep("a", 32) .. "=12\n")
    local f = Halvorn.FileVersion()
    f.Name, f.MD5, f.Size, f.Priority = "n", string.rep("b", 32), 5, 2
    local job = Halvorn.Downloader.New(3, "HotUpdate")
    job:AddTask(f)
    return a > b, V("1.2.3") == V("1.02.3"), V("").isZero, tostring(V("1.02.3")), V(" 1.2.3\n").String,
           list.x.Url, list.x.Size, Halvorn.GateConfig.GateUrl(), Halvorn.GateConfig.HotUpdateUrl(),
           Halvorn.GateConfig.IsDev(), job.TotalCount, job.TotalSize, job:GetProgress(), Halvorn.GameVersion.versionListPath()
  )");
  // An empty job ends at once, as a task object.
  auto t = lua.DoString(R"(
    local task = Halvorn.Downloader.New(2, "x"):Start()
    return task.IsCompleted, task:GetResult()
  )");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], Lua::Value(true));
  EXPECT_EQ(t[1], Lua::Value(true));
  GateConfig::ResetForTests();
  // Guards the indexing below and shows that each of the 14 returned expressions gave one value.
  ASSERT_EQ(r.size(), 14u);
  EXPECT_EQ(r[0], Lua::Value(true));
  EXPECT_EQ(r[1], Lua::Value(true));
  EXPECT_EQ(r[2], Lua::Value(true));
  // Printing a version drops leading zeros, so "1.02.3" becomes "1.2.3", in line with the equality
  // checked above.
  EXPECT_EQ(r[3], Lua::Value("1.2.3"));
  EXPECT_EQ(r[4], Lua::Value("1.2.3"));
  // The URL is built as base, name, a dot and the MD5.
  EXPECT_EQ(r[5], Lua::Value("http://cdn/x." + std::string(32, 'a')));
  EXPECT_EQ(r[6], Lua::Value(12));
  EXPECT_EQ(r[7], Lua::Value("http://127.0.0.1:7801"));
  EXPECT_EQ(r[8], Lua::Value("http://127.0.0.1:7802"));
  EXPECT_EQ(r[9], Lua::Value(true));
  EXPECT_EQ(r[10], Lua::Value(1));
  EXPECT_EQ(r[11], Lua::Value(5));
  // The job holds one file of 5 bytes but was never started, so its progress is still zero.
  EXPECT_EQ(r[12], Lua::Value(0.0));
  EXPECT_EQ(r[13], Lua::Value("Bundles/Android/version_list"));
}

}  // namespace
}  // namespace Halvorn
