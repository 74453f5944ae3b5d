// The load-queue set and the bundle work items: limits, update and tear-down order, sharing, the
// file loader's synchronous paths, the dependency item's reference balance, and the download
// queue's limit with a downloader that finishes when the test says.
#include <gtest/gtest.h>

#include "resources/BundleDownloader.h"
#include "resources/DepBundleLoader.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::LogType;
using Framework::ResAssets::LoadHelper::BundleLoader;
using Framework::ResAssets::LoadHelper::BundleRawInfo;
using Framework::ResAssets::LoadHelper::DepBundleLoader;
using Framework::ResAssets::LoadHelper::ResourceQueue;
using Framework::Utility::AsyncQueue::IAsyncQueueItem;
using Framework::Utility::AsyncQueue::IQueueItemSource;
using Framework::Utility::AsyncQueue::QueueItemState;
using LQP = LoadQueuePriority;

// Carries only a name, which is enough for HeldItem. The real BundleLoader refuses such a source.
struct NamedSource : IQueueItemSource {
  explicit NamedSource(std::string p) : path(std::move(p)) {}
  std::string SourcePath() const override { return path; }
  std::any OtherArgs() const override { return {}; }
  std::string path;
};

// Work that starts and then runs until ReleaseAll.
struct Held {
  // One list serves the items of every role. The closures keep a bare pointer to their item, so
  // each started item must still be alive when they run.
  static inline std::vector<std::function<void()>> releases;
  static void ReleaseAll() {
    // The list is moved out first, so work started by a release lands in a fresh list instead of
    // changing the one being walked.
    auto all = std::move(releases);
    for (auto& release : all) release();
  }
};
// The role number has no use inside the class; it only makes distinct item types, so that each
// queue of a set can be given its own.
template <int Role>
class HeldItem : public IAsyncQueueItem {
 public:
  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority p) override { priority_ = p; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState s) override { state_ = s; }
  std::string ItemName() const override { return name_; }
  bool IsAsync() const override { return true; }
  void SetIsAsync(bool) override {}
  std::any GetResult() const override { return {}; }
  // Returns a task that stays open, so the item keeps its place in the queue until the test
  // releases it. The state is set to Finished before the task completes, so whoever resumes on it
  // sees the final state.
  Engine::Task<bool> BeginProcess(Engine::TimeoutController&) override {
    state_ = QueueItemState::Processing;
    Held::releases.push_back([this] {
      state_ = QueueItemState::Finished;
      forever_.TrySetResult(true);
    });
    return forever_.Task();
  }
  void Touch(bool, LoadQueuePriority) override {}
  void Init(const IQueueItemSource& source, Engine::CancellationToken, LoadQueuePriority p, bool,
            const std::type_info&) override {
    name_ = source.SourcePath();
    priority_ = p;
  }

 private:
  std::string name_;
  LoadQueuePriority priority_ = LQP::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
  Engine::TaskCompletionSource<bool> forever_;
};

// A downloader whose transfer ends when the test finishes it.
class HeldDownloader : public FileDownloader::IFileDownloader {
 public:
  // Bare pointers in order of starting. The downloaders are owned by the code that created them,
  // so an entry may be used only while its transfer is pending.
  static inline std::vector<HeldDownloader*> started;
  void Initialize(const std::string&, const std::string&, const std::string&, bool) override {}
  Engine::Task<void> Start(float, Engine::CancellationToken) override {
    started.push_back(this);
    return transfer_.Task();
  }
  void Reset() override {}
  void SetFileSize(int64_t bytes) override { size = bytes; }
  int64_t size = -1;
  bool IsDone() const override { return done_; }
  bool IsSuccessDone() const override { return done_; }
  FileDownloader::FileDownloadError DownloadError() const override { return FileDownloader::FileDownloadError::None; }
  // The flag is set before the task ends, because the code waiting on the transfer may ask IsDone
  // or IsSuccessDone as soon as it resumes.
  void Finish() {
    done_ = true;
    transfer_.TrySetResult();
  }

 private:
  bool done_ = false;
  Engine::TaskCompletionSource<void> transfer_;
};

class ResourceQueueTest : public BundleFixture {
 protected:
  // texts/t0 .. texts/t<n-1>, one bundle each.
  void PackTexts(int n) {
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/texts", "Strategy": 2}])");
    for (int i = 0; i < n; ++i) PutResource("texts/t" + std::to_string(i) + ".txt", std::to_string(i));
    Pack();
  }
  // The path is resolved on the spot, so the bundle has to be packed before this is called; for an
  // unknown name the path is none.
  BundleRawInfo Raw(const std::string& bundle) const {
    return BundleRawInfo(bundle, bundle, ResourcePath(bundle, false).CurrentPath(), false);
  }
  // The order in which items began processing, by name.
  std::vector<std::string> Begun() const {
    std::vector<std::string> names;
    for (const auto& e : log.Entries()) {
      const auto at = e.message.find("Begin Process ");
      if (at == std::string::npos) continue;
      // 14 is the length of "Begin Process ". From "Begin Process texts/t0 ..." the rest starts at
      // "texts/t0" and is cut at the next space; without a space the whole rest is the name.
      std::string rest = e.message.substr(at + 14);
      names.push_back(rest.substr(0, rest.find(' ')));
    }
    return names;
  }
};

TEST_F(ResourceQueueTest, TheSetConfiguresItsQueuesAndUpdatesThemInOrder) {
  PackTexts(1);
  using Set = ResourceQueue<HeldItem<0>, HeldItem<1>, HeldItem<2>, HeldItem<3>, HeldItem<4>>;
  Engine::CancellationTokenSource source;
  // Five limits are passed for six queues. The raw file queue is not among them and has its own
  // limit of 10.
  Set set(4, 30, 40, 30, 40, source);
  const std::pair<Framework::Utility::AsyncQueue::IProcessQueue*, int> limits[] = {
      {&set.Download(), 4}, {&set.Bundle(), 30}, {&set.Dep(), 40}, {&set.Asset(), 30}, {&set.Raw(), 10}, {&set.GO(), 40}};
  for (const auto& [queue, max] : limits) {
    EXPECT_EQ(queue->MaxProcessCount(), max);
    EXPECT_EQ(queue->MaxLowProcessCount(), 1);
    EXPECT_EQ(queue->CancelToken(), source);
  }
  EXPECT_NE(&set.Raw(), &set.Bundle());

  const auto token = source.Token();
  // The items are enqueued in exactly the reverse of the expected order, so the order seen below
  // comes from Update and not from the requests.
  auto go = set.GO().Enqueue(NamedSource("go"), token, LQP::Normal, true);
  // The raw queue works with the real bundle loader even in this set, so it needs a packed bundle
  // instead of a held item.
  auto raw = set.Raw().Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0"), token, LQP::Normal, true);
  auto asset = set.Asset().Enqueue(NamedSource("asset"), token, LQP::Normal, true);
  auto dep = set.Dep().Enqueue(NamedSource("dep"), token, LQP::Normal, true);
  auto bundle = set.Bundle().Enqueue(NamedSource("bundle"), token, LQP::Normal, true);
  auto download = set.Download().Enqueue(NamedSource("download"), token, LQP::Normal, true);
  // Clearing here leaves only the lines of the next update for Begun to read.
  log.Clear();
  set.Update();
  EXPECT_EQ(Begun(), (std::vector<std::string>{"download", "bundle", "dep", "asset", "texts/t0", "go"}));

  // Tear-down drops what waits; the set takes new work afterwards.
  set.GO().Enqueue(NamedSource("waiting"), token, LQP::Normal, true);
  set.OnDestroy();
  // A second tear-down in a row must do no harm.
  set.OnDestroy();
  log.Clear();
  set.Update();
  // The waiting request is gone, so an update finds nothing to begin.
  EXPECT_TRUE(Begun().empty());
  auto later = set.GO().Enqueue(NamedSource("later"), token, LQP::Normal, true);
  set.Update();
  EXPECT_EQ(Begun(), std::vector<std::string>{"later"});
  // Ends the items that began before the tear-down as well as the later one; their tasks still
  // complete although the queues were emptied in between.
  Held::ReleaseAll();
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return later.IsCompleted() && go.IsCompleted() && download.IsCompleted() && raw.IsCompleted(); }));
  EXPECT_TRUE(later.GetResult());
  source.Cancel();  // the request dropped by the tear-down ends with its token
  Frames(1);
}

// The two queues share items only within themselves. The same bundle name and result type
// therefore creates two items, one for each queue, and the file is loaded twice.
TEST_F(ResourceQueueTest, RawAndBundleQueuesNeverShareAnItem) {
  PackTexts(1);
  auto& set = ResMgr::ResQueue();
  const auto token = ResMgr::cancelCts.Token();
  auto raw = set.Raw().Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0"), token, LQP::Normal, false);
  auto bundle = set.Bundle().Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0"), token, LQP::Normal, false);
  EXPECT_EQ(log.Count("创建队列条目 (texts/t0, std::shared_ptr<Engine::AssetBundle>) Normal"), 2);
  EXPECT_EQ(LoadedCount("texts/t0"), 2);
  const std::pair<Framework::Utility::AsyncQueue::IProcessQueue*, int> limits[] = {
      {&set.Download(), 4}, {&set.Bundle(), 30}, {&set.Dep(), 40}, {&set.Asset(), 30}, {&set.Raw(), 10}, {&set.GO(), 40}};
  for (const auto& [queue, max] : limits) {
    EXPECT_EQ(queue->MaxProcessCount(), max);
    EXPECT_EQ(queue->CancelToken(), ResMgr::cancelCts);
  }
}

TEST_F(ResourceQueueTest, ElevenBundleFilesLoadTenAtATime) {
  PackTexts(11);
  std::vector<Engine::Task<std::shared_ptr<AssetBundleInfo>>> loads;
  for (int i = 0; i < 11; ++i)
    loads.push_back(ResMgr::Instance().LoadBundleAsync("texts/t" + std::to_string(i), false, LQP::Normal));
  // All eleven requests are made before the pump starts, so the first frame meets a full queue and
  // the limit alone decides how many begin.
  StartPump();
  log.Clear();
  Frames(1);
  EXPECT_EQ(Begun().size(), 10u);
  // The 11th starts at the first update after one of the ten has finished.
  int frames = 0;
  while (Begun().size() == 10u && frames < 10) {
    // The state is read before the frame runs. If nothing had finished by then, the frame had no
    // free place to give and the count must still be ten.
    const bool anyDone = Record("texts/t0")->BundleLoadFinish;
    Frames(1);
    ++frames;
    if (!anyDone) {
      EXPECT_EQ(Begun().size(), 10u);
    }
  }
  EXPECT_EQ(Begun().size(), 11u);
  // The last request made is the last to begin, so equal priorities keep their order.
  EXPECT_EQ(Begun().back(), "texts/t10");
  ASSERT_TRUE(FramesUntil([&] {
    return std::all_of(loads.begin(), loads.end(), [](const auto& t) { return t.IsCompleted(); });
  }));
  for (auto& t : loads) EXPECT_TRUE(t.GetResult()->Loaded());
}

// The dynamic file hooks are replaced, so no transfer really runs and the test decides when each
// one ends.
TEST_F(ResourceQueueTest, FiveDownloadsRunFourAtATime) {
  PackTexts(1);
  // The list is static, and entries of an earlier run would point at downloaders that are gone.
  HeldDownloader::started.clear();
  ResMgr::DynamicFiles.GetFilePath = [](const std::string& name) { return "http://127.0.0.1:9/" + name; };
  ResMgr::DynamicFiles.GetFileMd5 = [](const std::string&) { return std::string("0123456789abcdef0123456789abcdef"); };
  // Each size is 1000 plus the last digit of the name, so f3 is 1003 bytes.
  ResMgr::DynamicFiles.GetFileSize = [](const std::string& name) { return int64_t(1000) + name.back() - '0'; };
  ResMgr::DynamicFiles.CreateDownloader = [] { return std::make_unique<HeldDownloader>(); };
  std::vector<Engine::Task<bool>> downloads;
  for (int i = 0; i < 5; ++i)
    downloads.push_back(ResMgr::Instance().DownloadDynamicFile("dynamicres/f" + std::to_string(i), LQP::Normal));
  StartPump();
  Frames(3);
  ASSERT_EQ(HeldDownloader::started.size(), 4u);
  for (auto* d : HeldDownloader::started) EXPECT_GE(d->size, 1000);  // the list's size bounds each transfer
  // Finishing one transfer frees one place, and the next frame both completes that request and
  // starts the fifth download.
  HeldDownloader::started[2]->Finish();
  Frames(1);
  EXPECT_TRUE(downloads[2].IsCompleted());
  ASSERT_EQ(HeldDownloader::started.size(), 5u);
  // The third one finished and its item let go of it: finish only the others.
  for (size_t i = 0; i < HeldDownloader::started.size(); ++i)
    if (i != 2) HeldDownloader::started[i]->Finish();
  ASSERT_TRUE(FramesUntil([&] {
    return std::all_of(downloads.begin(), downloads.end(), [](const auto& t) { return t.IsCompleted(); });
  }));
  for (auto& t : downloads) EXPECT_TRUE(t.GetResult());
}

// Max priority makes even an asynchronous call do its work inside the call, and the dependency
// named in the manifest is loaded the same way before the task is returned.
TEST_F(ResourceQueueTest, MaxRequestsRunInsideTheCall) {
  PackTexts(2);
  WriteManifest({{"texts/t0", {"texts/t1"}}});
  auto task = ResMgr::Instance().LoadBundleAsync("texts/t0", false, LQP::Max);
  ASSERT_TRUE(task.IsCompleted());  // no frame, no update
  EXPECT_TRUE(task.GetResult()->Loaded());
  EXPECT_TRUE(Record("texts/t1")->Loaded());
}

TEST_F(ResourceQueueTest, ASynchronousFileRequestNeverWaitsAndTakesARunningLoadsBundle) {
  PackTexts(2);
  auto& raw = ResMgr::ResQueue().Raw();
  const auto token = ResMgr::cancelCts.Token();
  // A synchronous request is worked off within Enqueue, so it needs neither a pump nor a free
  // place in the queue.
  auto sync = raw.Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t1"), token, LQP::Normal, false);
  ASSERT_TRUE(sync.IsCompleted());
  EXPECT_TRUE(sync.GetResult().first);
  EXPECT_EQ(log.Count("Begin Process texts/t1"), 0);  // no slot taken

  auto async = raw.Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0"), token, LQP::Normal, true);
  StartPump();
  Frames(1);
  ASSERT_EQ(log.Count("Begin Process texts/t0"), 1);
  ASSERT_FALSE(async.IsCompleted());
  // This finds the item whose asynchronous load is under way and touches it, which finishes the
  // load on the spot instead of starting another. Both requests then get the same bundle, and it
  // is loaded once.
  auto touched = raw.Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0"), token, LQP::Normal, false);
  ASSERT_TRUE(touched.IsCompleted());
  auto bundle = touched.GetResult().second;
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(FramesUntil([&] { return async.IsCompleted(); }));
  EXPECT_EQ(async.GetResult().second, bundle);
  EXPECT_EQ(LoadedCount("texts/t0"), 1);
  EXPECT_EQ(log.Count("Begin Touch BundleLoader texts/t0 True"), 1);

  // No such bundle was packed, so the path is none. The failure is reported as false with a null
  // bundle, not as an exception.
  auto max = raw.Enqueue<std::shared_ptr<Engine::AssetBundle>>(Raw("texts/t0x"), token, LQP::Max, true);
  ASSERT_TRUE(max.IsCompleted());  // loads (and here fails) synchronously inside the call
  EXPECT_FALSE(max.GetResult().first);
  EXPECT_FALSE(max.GetResult().second);
}

// The two infos differ in their second name and in their path but have the same offset, so the
// offset follows from the first name alone.
TEST_F(ResourceQueueTest, BundleRawInfoAndTheItemsContract) {
  const BundleRawInfo one("dynamicres/far", "dynamicres/far", std::nullopt, true);
  const BundleRawInfo two("dynamicres/far", "other", std::string("/x"), true);
  EXPECT_EQ(one.BundleOffset, two.BundleOffset);
  EXPECT_EQ(one.BundleOffset, static_cast<uint64_t>(Util::Offset("dynamicres/far")));
  EXPECT_GT(one.BundleOffset, 0u);
  EXPECT_EQ(one.SourcePath(), "dynamicres/far");
  EXPECT_FALSE(one.OtherArgs().has_value());

  BundleLoader loader;
  // Init casts the source to BundleRawInfo by reference, so any other source type throws instead
  // of being misread.
  EXPECT_THROW(loader.Init(NamedSource("x"), {}, LQP::Normal, true, typeid(std::any)), std::bad_cast);
  // A synchronous Init does the whole load itself, so the state is final without BeginProcess ever
  // being called.
  loader.Init(one, {}, LQP::Normal, false, typeid(std::any));  // synchronous, and found nowhere
  EXPECT_EQ(loader.State(), QueueItemState::Error);
  EXPECT_FALSE(loader.GetResult().has_value());
}

TEST_F(ResourceQueueTest, DependencyItemsFinishAtOnceWithoutDependenciesAndFailCleanly) {
  PackTexts(2);
  DepBundleLoader item;
  item.Init(Raw("texts/t0"), {}, LQP::Normal, true, typeid(std::any));
  // Finished already after Init, although the request was asynchronous: without dependencies there
  // is nothing to wait for.
  EXPECT_EQ(item.State(), QueueItemState::Finished);
  EXPECT_EQ(log.Count("Bundle 没有依赖 texts/t0"), 1);

  WriteManifest({{"texts/t0", {"texts/t1"}}});
  // The manifest still names texts/t1, so the load asks for it and fails on the missing file.
  std::filesystem::remove(PackagedFile("texts/t1"));
  auto t0 = ResMgr::Instance().LoadBundle("texts/t0", false, LQP::Normal);
  EXPECT_FALSE(t0->Loaded());
  // The record of the failed dependency stays in the cache, but without references, so a later
  // release is not owed by anyone.
  ASSERT_TRUE(Record("texts/t1"));
  EXPECT_EQ(Record("texts/t1")->refCount, 0u);  // the failed set went back
  EXPECT_EQ(log.Count("load dep bundle texts/t0 failed", LogType::Error), 1);
}

// Builds the case where two requests load the same dependencies at once: an asynchronous one is in
// the middle of its dependency stage when a synchronous one overtakes it.
TEST_F(ResourceQueueTest, ADependencyLoadThatEndsAfterATouchGivesItsOwnSetBack) {
  PackTexts(2);
  WriteManifest({{"texts/t0", {"texts/t1"}}});
  auto& rm = ResMgr::Instance();
  StartPump();
  auto async = rm.LoadBundleAsync("texts/t0", false, LQP::Normal);
  // The stage must be running and the record of texts/t1 must exist while its bundle is not loaded
  // yet. Earlier or later the synchronous call would not meet a running item.
  ASSERT_TRUE(FramesUntil([&] { return Record("texts/t0")->DependencyStageRunning() && Record("texts/t1"); }));
  ASSERT_FALSE(Record("texts/t1")->Loaded());
  auto sync = rm.LoadBundle("texts/t0", false, LQP::Normal);
  EXPECT_TRUE(sync->Loaded());
  EXPECT_EQ(log.Count("end Touch DepBundleLoader texts/t0 True"), 1);
  ASSERT_TRUE(FramesUntil([&] { return async.IsCompleted(); }));
  EXPECT_EQ(async.GetResult(), sync);
  // A bundle holds each dependency once, however many requests it serves itself: texts/t0 counts
  // two and texts/t1 one. If the overtaken load kept its own set, texts/t1 would stay at two and
  // never reach zero when texts/t0 is released.
  EXPECT_EQ(Record("texts/t1")->refCount, 1u);
  EXPECT_EQ(Record("texts/t0")->refCount, 2u);
}

// A reset cancels the old source, empties the bundle cache and builds new queues on a new source,
// so old requests end as cancelled while new ones load normally.
TEST_F(ResourceQueueTest, AResetMakesANewSetOnTheNewSource) {
  PackTexts(1);
  auto waiting = ResMgr::Instance().LoadBundleAsync("texts/t0", false, LQP::Normal);
  // The copy shares its state with the original, so the cancellation can still be seen after the
  // reset has replaced the static source.
  const Engine::CancellationTokenSource before = ResMgr::cancelCts;
  ResMgr::DisposeAll();
  EXPECT_TRUE(before.IsCancellationRequested());
  EXPECT_FALSE(ResMgr::cancelCts == before);
  EXPECT_EQ(ResMgr::ResQueue().Raw().CancelToken(), ResMgr::cancelCts);
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());
  // The pump starts only now: the request was still waiting at the reset, and its task needs
  // frames to notice the cancellation.
  StartPump();
  ASSERT_TRUE(FramesUntil([&] { return waiting.IsCompleted(); }));
  EXPECT_TRUE(waiting.IsCanceled());
  auto fresh = ResMgr::Instance().LoadBundleAsync("texts/t0", false, LQP::Normal);
  ASSERT_TRUE(FramesUntil([&] { return fresh.IsCompleted(); }));
  EXPECT_TRUE(fresh.GetResult()->Loaded());
}

}  // namespace
}  // namespace Halvorn::BundleTest
