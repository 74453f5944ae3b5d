// The callback bundle loader: shared loads, the processor-count limit, request order, ClearAll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "resources/AsyncLoader.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;

// Drives AsyncLoader one frame at a time over real bundle files and checks which loads wait, run,
// finish or are dropped. A test writes its files with Bundle, sets the core count through
// MakeLoader, requests loads and then steps Frame; a request waits until a frame starts it and
// finishes in a later one. Open bundles, the frame driver and the core count are global, so SetUp
// and TearDown reset them around each test.
class AsyncLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    const char* env = std::getenv("HALVORN_TEST_TMP");
    // The process id and test name keep parallel runs apart; an unset or empty variable falls back
    // to gtest's temporary folder.
    dir_ = fs::path(env && *env ? env : ::testing::TempDir()) /
           ("async-loader-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Saved because MakeLoader overwrites this global; TearDown puts it back.
    savedCores_ = Engine::SystemInfo::processorCount;
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    // Bundles are unloaded before their folder is deleted, so no file is removed while still open.
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    Engine::SystemInfo::processorCount = savedCores_;
    fs::remove_all(dir_);
  }
  // A bundle file named `name` holding one text, `pad` bytes into the file.
  std::string Bundle(const std::string& name, size_t pad = 0) {
    std::string error;
    auto bytes = Engine::BundleFormat::Write(name, {{"assets/" + name + ".txt", Engine::BundleFormat::AssetKind::Text, "", name}}, error);
    EXPECT_TRUE(bytes) << error;
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << std::string(pad, 'x') << bytes.value_or("");
    return path;
  }
  AsyncLoader& MakeLoader(int cores) {
    // Set before the component exists, so the loader sees the intended limit whenever it reads it.
    Engine::SystemInfo::processorCount = cores;
    loader_ = Engine::GameObject::Create("loader")->AddComponent<AsyncLoader>();
    return *loader_;
  }
  void Frame() { driver.Step(0.02); }

  Engine::FrameDriver driver;
  Engine::LogCapture log;
  Engine::Ref<AsyncLoader> loader_;
  fs::path dir_;
  int savedCores_ = 8;
};

TEST_F(AsyncLoaderTest, RequestsForOnePathShareOneLoad) {
  AsyncLoader& l = MakeLoader(4);
  // The 16 bytes of padding match the offset of the first request. An open with the second
  // request's 999 would miss the bundle, so its success shows that it shared the first one's load.
  const std::string path = Bundle("ui", 16);
  auto first = l.Load(path, 0, 16);
  auto second = l.Load(path, 7, 999);  // joins: its own offset is not used
  WaitBundleLoad wait = l.LoadAsync(path, 0, 0);
  EXPECT_EQ(l.WaitingCount(), 1u);
  EXPECT_TRUE(wait.keepWaiting()) << "not started";
  Frame();
  EXPECT_EQ(l.LoadingCount(), 1u);
  EXPECT_TRUE(wait.keepWaiting());
  for (int i = 0; i < 3 && !first.IsCompleted(); ++i) Frame();
  ASSERT_TRUE(first.IsCompletedSuccessfully());
  ASSERT_TRUE(second.IsCompletedSuccessfully());
  ASSERT_TRUE(first.GetResult());
  EXPECT_EQ(first.GetResult(), second.GetResult());
  EXPECT_FALSE(wait.keepWaiting());
  EXPECT_EQ(wait.assetBundle(), first.GetResult());
  EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "opened once";
  EXPECT_EQ(l.LoadingCount(), 0u);
}

TEST_F(AsyncLoaderTest, AFinishedPathLoadsAnewAndAFailedOpenGivesNoBundle) {
  AsyncLoader& l = MakeLoader(2);
  const std::string path = Bundle("a");
  auto first = l.Load(path);
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_TRUE(first.IsCompletedSuccessfully());
  // Unloaded first, so that the second load has to open the file again and does not meet the
  // bundle still open.
  first.GetResult()->Unload(true);
  auto again = l.Load(path);
  EXPECT_EQ(l.WaitingCount(), 1u) << "results are not cached";
  auto missing = l.Load((dir_ / "none").string());
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_TRUE(again.IsCompletedSuccessfully());
  EXPECT_TRUE(again.GetResult());
  // A file that cannot be opened is no task failure: the task succeeds with a null bundle, and
  // callers have to test the result.
  ASSERT_TRUE(missing.IsCompletedSuccessfully());
  EXPECT_FALSE(missing.GetResult());
}

TEST_F(AsyncLoaderTest, AtMostOneLoadPerCoreRunsAndQueuedOnesStartInRequestOrder) {
  AsyncLoader& l = MakeLoader(8);
  std::vector<std::string> finished;
  std::vector<Engine::Task<AsyncLoader::BundlePtr>> tasks;
  for (int i = 0; i < 20; ++i) {
    // Starting at 100 keeps the names at three digits, b100 to b119, so sorting them as text also
    // sorts them by request.
    const std::string name = "b" + std::to_string(100 + i);
    tasks.push_back(l.Load(Bundle(name)));
    // name is captured by value because it ends with this loop pass, while finished outlives the
    // frames.
    tasks.back().ContinueWith([&finished, name] { finished.push_back(name); });
  }
  Frame();
  EXPECT_EQ(l.LoadingCount(), 8u);
  EXPECT_EQ(l.WaitingCount(), 12u);
  size_t maxRunning = 0;
  for (int i = 0; i < 20 && finished.size() < 20; ++i) {
    Frame();
    maxRunning = std::max(maxRunning, l.LoadingCount());
  }
  EXPECT_LE(maxRunning, 8u);
  ASSERT_EQ(finished.size(), 20u);
  // Loads finish in batches of eight; each batch is made of the next eight requests.
  for (size_t batch = 0; batch < 3; ++batch) {
    // The end is capped at 20, so the batches hold 8, 8 and 4 names. They are sorted because the
    // order in which loads of one batch finish is not fixed.
    std::vector<std::string> got(finished.begin() + batch * 8, finished.begin() + std::min<size_t>(20, batch * 8 + 8));
    std::sort(got.begin(), got.end());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], "b" + std::to_string(100 + batch * 8 + k));
  }
  for (auto& t : tasks) EXPECT_TRUE(t.GetResult());
}

TEST_F(AsyncLoaderTest, ClearAllCancelsRunningAndQueuedLoadsAndUnloadsTheirBundles) {
  // With a single core "r" takes the only slot and "q" stays queued, which puts one load in each
  // state when ClearAll comes.
  AsyncLoader& l = MakeLoader(1);
  auto running = l.Load(Bundle("r"));
  bool called = false;
  // Attaches a plain callback to the load already requested for this path, next to its task.
  l.GetLoadInfo((dir_ / "r").string(), 0, 0)->onLoad.push_back([&called](auto) { called = true; });
  auto queued = l.Load(Bundle("q"));
  WaitBundleLoad waitQueued = l.LoadAsync((dir_ / "q").string(), 0, 0);
  WaitBundleLoad waitRunning = l.LoadAsync((dir_ / "r").string(), 0, 0);
  Frame();
  ASSERT_EQ(l.LoadingCount(), 1u);
  l.ClearAll();
  EXPECT_TRUE(running.IsCanceled());
  EXPECT_TRUE(queued.IsCanceled());
  EXPECT_EQ(l.LoadingCount() + l.WaitingCount(), 0u);
  EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty()) << "the running load's bundle is unloaded";
  // A waiter on a dropped load, started or not, ends with no bundle.
  EXPECT_FALSE(waitQueued.keepWaiting());
  EXPECT_FALSE(waitQueued.assetBundle());
  EXPECT_FALSE(waitRunning.keepWaiting());
  EXPECT_FALSE(waitRunning.assetBundle());
  // Gives a late callback of the dropped load some frames in which it could still arrive.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(called) << "callbacks of dropped loads are not called";
  auto after = l.Load((dir_ / "q").string());
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(after.IsCompletedSuccessfully()) << "the loader stays usable";
}

// A routine yielding the wait object resumes once the load is done, or dropped.
Engine::Routine WaitFor(WaitBundleLoad wait, bool* resumed, bool* gotBundle) {
  // The wait object is a by-value parameter and so lives in the coroutine's own frame; the two
  // flags are pointers and must outlive the routine.
  co_yield wait;
  *resumed = true;
  *gotBundle = wait.assetBundle() != nullptr;
}

TEST_F(AsyncLoaderTest, ARoutineWaitsOnTheWaitObject) {
  AsyncLoader& l = MakeLoader(1);
  // bundleB starts as true, so the final check passes only if the routine really ran on and wrote
  // false.
  bool resumedA = false, bundleA = false, resumedB = false, bundleB = true;
  l.StartCoroutine(WaitFor(l.LoadAsync(Bundle("a"), 0, 0), &resumedA, &bundleA));
  l.StartCoroutine(WaitFor(l.LoadAsync(Bundle("b"), 0, 0), &resumedB, &bundleB));
  // Stops as soon as the first routine resumes, before further frames could let "b" finish as
  // well.
  for (int i = 0; i < 4 && !resumedA; ++i) Frame();
  EXPECT_TRUE(resumedA);
  EXPECT_TRUE(bundleA);
  EXPECT_FALSE(resumedB) << "b waits for the one slot";
  l.ClearAll();
  // The frames after ClearAll let the waiting routine be polled again and run to its end.
  Frame();
  Frame();
  EXPECT_TRUE(resumedB) << "a dropped load that had not started does not wait for ever";
  EXPECT_FALSE(bundleB);
}

TEST_F(AsyncLoaderTest, ScenesAddItByNameAndDestroyingItCancelsItsTasks) {
  RegisterAsyncLoader();
  auto go = Engine::GameObject::Create("scene");
  auto added = go->AddComponent("Halvorn.AsyncLoader");
  // Adding by name returns a general component reference, so the cast also proves that the
  // registered name makes an AsyncLoader.
  auto* l = dynamic_cast<AsyncLoader*>(added.Get());
  ASSERT_NE(l, nullptr);
  auto task = l->Load(Bundle("d"));
  Frame();
  // The following frame carries out the destruction; the raw pointer l is not used after it.
  Engine::Object::Destroy(go.Get());
  Frame();
  EXPECT_TRUE(task.IsCanceled());
  EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
}  // namespace Halvorn
