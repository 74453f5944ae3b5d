// The bundle side of ResMgr and the bundle records as Lua sees them: requests with their default
// arguments, awaitable loads as task objects, fields read and written, and posted completions.
#include <gtest/gtest.h>

#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "resources/ResourcePath.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

// The Lua state is a member, so it exists before SetUp packs the bundles and is destroyed only
// after TearDown. Lua globals may therefore still hold records and tasks while the base fixture
// cleans up.
class BundleLuaTest : public BundleFixture {
 protected:
  // The types are registered once for the suite, ahead of the first Lua state.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterResourcePathLua();
    RegisterResMgrLua();
  }
  void SetUp() override {
    BundleFixture::SetUp();
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/texts", "Strategy": 2}])");
    PutResource("texts/a.txt", "a");
    PutResource("texts/b.txt", "b");
    Pack();
  }
  Lua::State lua;
};

// The name is given as Texts/A and found as texts/a. Loading and then getting the bundle leaves
// one reference, and the single release brings it to 0 with the bundle still loaded. The count is
// copied to a local first because rec is the live record, and reading it later shows the count
// after the release.
TEST_F(BundleLuaTest, RequestsAndReleasesFromLua) {
  auto r = lua.DoString(R"(
    local rm = Halvorn.ResMgr.Instance
    local rec = rm:LoadBundle("Texts/A")
    local bundle = rm:GetAssetBundle("texts/a")
    local counted = rec.refCount
    rm:ReleaseBundle("texts/a")
    return rec.Loaded, counted, rec.refCount, rec.bundleName, rec.BundleInfo.BundleName, rec.ab.bundleName,
           bundle.bundleName, rec.LoadType == Halvorn.AssetBundleLoadType.Online, rm:HasBundleDependency("texts/a"),
           rec.BundleName.RelativePath, rec.BundleInfo.BundleOffset)");
  ASSERT_EQ(r.size(), 11u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int>(), 1);
  EXPECT_EQ(r[2].As<int>(), 0);
  EXPECT_EQ(r[3].As<std::string>(), "texts/a");
  EXPECT_EQ(r[4].As<std::string>(), "texts/a");
  EXPECT_EQ(r[5].As<std::string>(), "texts/a");
  EXPECT_EQ(r[6].As<std::string>(), "texts/a");
  EXPECT_TRUE(r[7].As<bool>());
  EXPECT_FALSE(r[8].As<bool>());
  EXPECT_EQ(r[9].As<std::string>(), "texts/a");
  EXPECT_EQ(r[10].As<int64_t>(), Util::Offset("texts/a"));
  // With true the record goes at once, without waiting for a deadline and a collection pass.
  lua.DoString(R"(Halvorn.ResMgr.Instance:ReleaseBundle("texts/a", true))");
  EXPECT_FALSE(Record("texts/a"));
}

// task and done are Lua globals because each DoString is a chunk of its own and locals would be
// lost between them. The coroutine suspends in await until the load completes.
TEST_F(BundleLuaTest, AsyncLoadsAreTaskObjects) {
  lua.DoString(R"(
    local Q = Halvorn.Framework.Utility.AsyncQueue.LoadQueuePriority
    task = Halvorn.ResMgr.Instance:LoadBundleAsync("texts/b", false, Q.High)
    done = nil
    co = coroutine.create(function() done = await(task) end)
    coroutine.resume(co))");
  // Nothing has driven the queue yet, so the load must still be open; StartPump and the frames
  // after it let it finish and resume the coroutine.
  EXPECT_FALSE(lua.DoString("return task.IsCompleted")[0].As<bool>());
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return lua.DoString("return done ~= nil")[0].As<bool>(); }));
  auto r = lua.DoString("return done.Loaded, done.refCount, task:GetResult() == done");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int>(), 1);
  EXPECT_TRUE(r[2].As<bool>());
}

// Lua works on the same source that C++ reads, not on a copy. The pump starts only after Cancel,
// so the load has no chance to complete first.
TEST_F(BundleLuaTest, LuaCancelsTheLoadsInFlightThroughTheSource) {
  lua.DoString(R"(
    local Q = Halvorn.Framework.Utility.AsyncQueue.LoadQueuePriority
    task = Halvorn.ResMgr.Instance:LoadBundleAsync("texts/b", false, Q.Normal)
    before = Halvorn.ResMgr.cancelCts.IsCancellationRequested
    Halvorn.ResMgr.cancelCts:Cancel()
    after = Halvorn.ResMgr.cancelCts.IsCancellationRequested)");
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return lua.DoString("return task.IsCompleted")[0].As<bool>(); }));
  // GetResult raises an error for a cancelled task; pcall turns that into false, and the not makes
  // the expected value true.
  auto r = lua.DoString("return before, after, not pcall(function() return task:GetResult() end)");
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>()) << "the load was cancelled";
  EXPECT_TRUE(ResMgr::cancelCts.IsCancellationRequested());
  ResMgr::CancelLoadTask();  // a fresh source for what follows
}

// The count goes to 1 by the load, 2 by the retain and 1 by the release. Giving back 5 when only 1
// is held logs an error and stops at 0 instead of running below it, and the deadline is set.
TEST_F(BundleLuaTest, RecordsMadeAndChangedFromLua) {
  auto r = lua.DoString(R"(
    local rec = Halvorn.AssetBundleInfo.New("texts/b", "texts/b")
    local loaded = rec:LoadBundle(false, false)
    local afterLoad = rec.refCount
    rec:RetainAssetInfo()
    rec:ReleaseAssetInfo()
    rec:ReleaseAssetInfo(5)
    rec.DownloadFinish = false
    local exts = Halvorn.AssetBundleInfo.AssetType2Extensions
    return loaded.IsCompleted, loaded:GetResult().bundleName, afterLoad, rec.refCount, rec.Loaded, exts.Sprite[2],
           Halvorn.AssetBundleInfo.GetLoadingList(), rec.UnloadAt > 0)");
  ASSERT_EQ(r.size(), 8u);
  // Completed without any pump or frame, so this load ran inside the call; the loading list is
  // empty for the same reason.
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<std::string>(), "texts/b");
  EXPECT_EQ(r[2].As<int>(), 1);
  EXPECT_EQ(r[3].As<int>(), 0);
  EXPECT_FALSE(r[4].As<bool>());  // a stage flag cleared from Lua
  // Lua arrays start at 1, so index 2 is the second extension listed for sprites.
  EXPECT_EQ(r[5].As<std::string>(), "jpg");
  EXPECT_EQ(r[6].As<std::string>(), "");
  EXPECT_EQ(log.Count("Release Bundle Info Error texts/b _refCount 5>1", Engine::LogType::Error), 1);
}

// One call runs at most two posted completions and keeps the rest for the next, which spreads the
// work: of three posted, two run first and one afterwards.
TEST_F(BundleLuaTest, CompletionsAndDevicePaths) {
  lua.DoString(R"(
    ran = 0
    for i = 1, 3 do Halvorn.ResMgr.EnqueueDownloadCompletion(function() ran = ran + 1 end) end
    Halvorn.ResMgr.ProcessDownloadCompletions())");
  EXPECT_EQ(lua.DoString("return ran")[0].As<int>(), 2);
  ResMgr::ProcessDownloadCompletions();
  EXPECT_EQ(lua.DoString("return ran")[0].As<int>(), 3);
  auto r = lua.DoString(R"(
    return Halvorn.ResMgr.GetBundleDevicePath("dynamicres/x", "", false, false),
           Halvorn.ResMgr.GetBundleDevicePath("texts/a", "", true, false))");
  // The dynamicres path resolves into the document folder though the test puts no such file there.
  // For texts/a no path is found, and Lua receives nil.
  EXPECT_EQ(r[0].As<std::string>(), DocumentFile("dynamicres/x"));
  EXPECT_TRUE(r[1].IsNil());
}

}  // namespace
}  // namespace Halvorn::BundleTest
