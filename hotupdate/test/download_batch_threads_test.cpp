// The download batch against the development CDN on loopback: parallelism, progress, retry
// rounds, MD5 mismatches, a permanent 404 ending the job, hostile lists, stalls and order.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "hotupdate/DownloadTask.h"
#include "hotupdate/Downloader.h"
#include "net/NetAnalytics.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "tools/devserver/CdnServer.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;
using DevServer::CdnServer;
using DevServer::Fault;

// Runs Downloader and DownloadTask against a real loopback server, with virtual time advanced by
// hand, one frame at a time. Serve writes a file of computed bytes into the served folder and
// returns its list entry, and a test may then set a fault for that file before it starts the job.
// Run steps frames until the task ends, while short real sleeps let the network move. The outcome
// is read from the files on disk, the server's hit counts, the captured log and the error reports
// that the fixture collects. Limits held in static members are put back in TearDown.
class DownloadBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    served = env.root + "/cdn";
    fs::create_directories(served);
    cdn = std::make_unique<CdnServer>(served);
    // The hook is static and captures this fixture, so TearDown has to clear it before the fixture
    // dies. The type and the status are kept, giving strings such as "download_hotupdate_failed
    // 404".
    NetAnalytics::AFTrackNetworkError = [this](const std::string& type, const std::string&, const std::string&,
                                               const std::string& status, const std::string&, const std::string&) {
      reports.push_back(type + " " + status);
    };
  }
  void TearDown() override {
    NetAnalytics::AFTrackNetworkError = nullptr;
    // Both limits are static and would carry over into the next test; the stall test lowers
    // LowSpeedTime to 1.
    DownloadTask::TimeoutSeconds = 600;
    DownloadTask::LowSpeedTime = 20;
    cdn.reset();
    Engine::FrameDriver::Reset();
  }
  // A file on the CDN under its list name + "." + md5.
  FileVersion Serve(const std::string& name, size_t size, int priority = 0) {
    std::string bytes(size, '\0');
    // The bytes depend on the position and the length of the name: for "good" they start e, l, s
    // (4, 11 and 18 past 'a'). Names of equal length and size get equal bytes and the same MD5, so
    // "good" and "gone" differ on the server by name alone.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + name.size()) % 26);
    FileVersion f{name, "", Util::md5(bytes), static_cast<int64_t>(size), priority};
    // The URL contains the MD5, so it can be filled in only after the entry has been built.
    f.Url = cdn->Url() + "/" + name + "." + f.MD5;
    TestSupport::WriteRaw(served + "/" + name + "." + f.MD5, bytes);
    contents[name] = bytes;
    return f;
  }
  // SetFault and Hits take this path, relative to the served folder, not the list name.
  std::string Remote(const FileVersion& f) const { return f.Name + "." + f.MD5; }
  // Frames of 20 ms virtual time until the task ends; the predicate is checked every frame.
  template <class T, class F = bool (*)()>
  T Run(Engine::Task<T> task, F eachFrame = nullptr) {
    // The bound turns a hung job into a failed expectation instead of an endless loop: 60000
    // frames are 1200 s of virtual time and at least 12 s of real sleep.
    for (int i = 0; i < 60000 && !task.IsCompleted(); ++i) {
      driver.Step(0.02);
      // Without a predicate F is the plain function pointer type and eachFrame is null, so the
      // call must be compiled out; a lambda has its own type and is called.
      if constexpr (!std::is_same_v<F, bool (*)()>) eachFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // An ASSERT cannot be used here, because it returns void and this method returns a value.
    EXPECT_TRUE(task.IsCompleted());
    return task.GetResult();
  }
  std::string Local(const std::string& name) const { return env.doc + "/HotUpdate/" + name; }

  // Declared first and so destroyed last: the storage folders outlive the driver, the log and the
  // server.
  TestSupport::StorageEnv env;
  Engine::FrameDriver driver;
  Engine::LogCapture log;
  std::string served;
  std::unique_ptr<CdnServer> cdn;
  // Expected bytes by list name, without the MD5 suffix.
  std::map<std::string, std::string> contents;
  std::vector<std::string> reports;
};

TEST_F(DownloadBatchTest, TwelveFilesAtMostFiveAtOnceOneStartPerFrame) {
  std::vector<FileVersion> files;
  for (int i = 0; i < 12; ++i) files.push_back(Serve("Bundles/Android/f" + std::to_string(i), 20000 + i * 1000));
  int progressCalls = 0;
  Downloader job(5, files, [&](Downloader&) { ++progressCalls; }, "HotUpdate");
  std::vector<std::string> arrived;
  job.OnFileDowloaded([&](const std::string& name) { arrived.push_back(name); });
  auto task = job.Start(false);
  // The baseline is read after Start, so transfers begun inside that call do not count as a jump
  // in the first frame.
  int most = 0, lastRunning = job.downloading;
  bool onePerFrame = true;
  const bool ok = Run(std::move(task), [&] {
    most = std::max(most, job.downloading);
    // The count may fall by any number when transfers finish; a rise from 2 to 4 between two
    // frames fails, from 2 to 3 passes.
    if (job.downloading > lastRunning + 1) onePerFrame = false;
    lastRunning = job.downloading;
  });
  EXPECT_TRUE(ok);
  EXPECT_LE(most, 5);
  // The upper limit alone would also hold for a job that fetched its files one after another.
  EXPECT_GT(most, 1);
  EXPECT_TRUE(onePerFrame);
  EXPECT_EQ(job.FinishedCount, 12);
  EXPECT_EQ(job.FinishedSize, job.TotalSize);
  EXPECT_DOUBLE_EQ(job.GetProgress(), 1.0);
  // More calls than files shows that progress is reported during transfers too, not just once for
  // each finished file.
  EXPECT_GT(progressCalls, 12);
  EXPECT_EQ(arrived.size(), 12u);
  for (const auto& f : files) {
    EXPECT_EQ(TestSupport::ReadRaw(Local(f.Name)), contents[f.Name]);
    EXPECT_FALSE(fs::exists(Local(f.Name) + "." + f.MD5 + ".tmp"));
  }
}

TEST_F(DownloadBatchTest, FailuresOnceAreRetriedInTheNextRound) {
  struct Case {
    const char* what;
    Fault fault;
  } cases[] = {{"502", Fault::BadGateway}, {"wrong-bytes", Fault::WrongBytes}, {"dropped-body", Fault::DropMidBody},
               {"416", Fault::RangeNotSatisfiable}, {"ignored-range", Fault::IgnoreRange}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case name is part of both file names, so hits from one case cannot be counted in another
    // on the shared server.
    const FileVersion good = Serve(std::string("good-") + c.what, 3000), flaky = Serve(std::string("flaky-") + c.what, 5000);
    // The count of 1 spends the fault on the first request, so the second round gets a proper
    // answer.
    cdn->SetFault(c.fault, Remote(flaky), 1);
    Downloader job(2, {good, flaky}, nullptr, "HotUpdate");
    EXPECT_TRUE(Run(job.Start(false)));
    const int rounds = c.fault == Fault::IgnoreRange ? 1 : 2;  // a whole answer is fine here
    EXPECT_EQ(job.Round, rounds);
    EXPECT_EQ(job.FinishedSize, job.TotalSize);
    // 3000 + 5000. Bytes received in the failed attempt must not be counted twice in the finished
    // size.
    EXPECT_EQ(job.TotalSize, 8000);
    EXPECT_EQ(cdn->Hits(Remote(flaky)), rounds);
    EXPECT_EQ(cdn->Hits(Remote(good)), 1);
    EXPECT_EQ(TestSupport::ReadRaw(Local(flaky.Name)), contents[flaky.Name]);
    // The line is logged after a round that leaves files over: once for two rounds, not at all for
    // one.
    EXPECT_EQ(log.Count("UpdateRes not complete! remaining: 1"), rounds - 1);
    // The fixture lives through the whole loop, so the log and the downloaded files are cleared
    // for the next case.
    log.Clear();
    fs::remove_all(env.doc + "/HotUpdate");
  }
}

TEST_F(DownloadBatchTest, APermanentFailureEndsTheJobAfterBoundedRounds) {
  const FileVersion good = Serve("good", 100), gone = Serve("gone", 100), bad = Serve("bad", 100);
  cdn->SetFault(Fault::NotFound, Remote(gone));
  // Without a count the fault stays for every round, unlike in the retry test.
  cdn->SetFault(Fault::WrongBytes, Remote(bad));
  Downloader job(3, {good, gone, bad}, nullptr, "HotUpdate");
  job.MaxRounds = 3;
  EXPECT_FALSE(Run(job.Start(false)));
  EXPECT_EQ(job.Round, 3);
  EXPECT_EQ(cdn->Hits(Remote(gone)), 3);
  EXPECT_EQ(cdn->Hits(Remote(bad)), 3);
  EXPECT_NE(job.Error, "");
  // A finished file leaves the list, so "gone" and "bad" are what remains.
  EXPECT_EQ(job.Files.size(), 2u);
  EXPECT_TRUE(fs::exists(Local("good")));
  EXPECT_FALSE(fs::exists(Local("gone")));
  EXPECT_FALSE(fs::exists(Local("bad")));  // a wrong file never lands under its name
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "download_hotupdate_failed 404"), 3);
  EXPECT_GE(log.Count("Write file failed: ", Engine::LogType::Error), 3);
}

TEST_F(DownloadBatchTest, AHostileListIsRefusedWhole) {
  const FileVersion good = Serve("good", 100);
  // The names climb out, start at the root, use a backslash, contain a NUL, and climb out from the
  // middle. The explicit length 4 keeps the NUL and the two letters after it, which a plain
  // literal would cut off.
  for (const std::string& name : {std::string("../escape"), std::string("/abs/path"), std::string("a\\b"), std::string("n\0ul", 4), std::string("a/../../b")}) {
    SCOPED_TRACE(name);
    // The copy keeps a valid URL, size and MD5, so the name is the sole reason for the refusal.
    FileVersion hostile = good;
    hostile.Name = name;
    Downloader job(2, {good, hostile}, nullptr, "HotUpdate");
    EXPECT_FALSE(Run(job.Start(false)));
    EXPECT_NE(job.Error.find("refused"), std::string::npos);
  }
  // Not even the good file of a refused list is requested, over all five jobs.
  EXPECT_EQ(cdn->TotalHits(), 0);
  EXPECT_FALSE(fs::exists(env.doc + "/HotUpdate"));
  Downloader job(2, "HotUpdate");
  FileVersion hostile = good;
  hostile.Name = "../x";
  // AddTask checks names as well: the entry is dropped and the list stays empty.
  job.AddTask(hostile);
  EXPECT_TRUE(job.Files.empty());
}

TEST_F(DownloadBatchTest, AStalledTransferEndsByTheLowSpeedLimit) {
  const FileVersion stuck = Serve("stuck", 1000);
  cdn->SetFault(Fault::Stall, Remote(stuck));
  DownloadTask::LowSpeedTime = 1;
  Downloader job(1, {stuck}, nullptr, "HotUpdate");
  // A single round keeps this to one stalled request, which the hit count confirms.
  job.MaxRounds = 1;
  EXPECT_FALSE(Run(job.Start(false)));
  EXPECT_EQ(cdn->Hits(Remote(stuck)), 1);
}

TEST_F(DownloadBatchTest, PriorityOrderIsStable) {
  Downloader job(1, "HotUpdate");
  // The job is never started, so the URL "u" is not fetched.
  auto add = [&](const char* name, int priority) { job.AddTask({name, "u", std::string(32, 'a'), 10, priority}); };
  add("p0-a", 0);
  add("p0-b", 0);
  EXPECT_EQ(job.Files[0].Name, "p0-a");
  // Added as 3, 1, 2 and expected as 1, 2, 3: lower numbers come first, and equal ones keep the
  // order in which they were added.
  add("p3", 3);
  add("p1", 1);
  add("p2", 2);
  std::vector<std::string> order;
  for (const auto& f : job.Files) order.push_back(f.Name);
  EXPECT_EQ(order, (std::vector<std::string>{"p0-a", "p0-b", "p1", "p2", "p3"}));
  EXPECT_EQ(job.TotalCount, 5);
  EXPECT_EQ(job.TotalSize, 50);
  EXPECT_DOUBLE_EQ(Downloader(1, "x").GetProgress(), 1.0);  // nothing to fetch reads as done
}

TEST_F(DownloadBatchTest, ADaemonJobPicksUpFilesAddedLater) {
  const FileVersion first = Serve("first", 500), later = Serve("later", 700);
  Downloader job(2, {first}, nullptr, "HotUpdate");
  auto task = job.Start(true);
  // A daemon task does not complete when its files are done, so Run cannot be used; the loop waits
  // for the file instead.
  for (int i = 0; i < 20000 && !fs::exists(Local("first")); ++i) {
    driver.Step(0.02);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(fs::exists(Local("first")));
  // 100 frames of 0.02 s are 2 s, enough for the job to go idle before the next file is added.
  for (int i = 0; i < 100; ++i) driver.Step(0.02);  // idles in 1 s steps
  job.AddTask(later);
  for (int i = 0; i < 20000 && !fs::exists(Local("later")); ++i) {
    driver.Step(0.02);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(fs::exists(Local("later")));
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_EQ(job.TotalSize, 1200);
}

// A second request on a temporary file still held by an aborting one waits until it has let go, so
// the two never write it together.
TEST_F(DownloadBatchTest, TwoTasksOnOneTemporaryFileNeverWriteItTogether) {
  const FileVersion f = Serve("Bundles/Android/big", 200000);
  // Throttling keeps the first transfer running while the second task is started.
  cdn->SetThrottle(1024, 5);
  // The same entry and the same target give both tasks the same temporary file.
  DownloadTask first(f, Local(f.Name)), second(f, Local(f.Name));
  auto a = first.Start(nullptr);
  // Once the server has sent bytes, the first request is known to be under way.
  for (int i = 0; i < 20000 && cdn->BytesSent() == 0; ++i) {
    driver.Step(0.02);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_GT(cdn->BytesSent(), 0);
  auto b = second.Start(nullptr);
  for (int i = 0; i < 20; ++i) driver.Step(0.02);
  EXPECT_EQ(cdn->Hits(Remote(f)), 1);  // the second waits
  // The abort comes before the throttle is lifted; otherwise the first task could finish by itself
  // and succeed.
  first.Abort();
  cdn->SetThrottle(0, 0);
  Run(b);
  // The second could start only after the first had let go, so the first has ended by now.
  EXPECT_TRUE(a.IsCompleted());
  EXPECT_FALSE(first.Success);
  EXPECT_TRUE(second.Success) << second.Error;
  EXPECT_EQ(cdn->Hits(Remote(f)), 2);
  EXPECT_EQ(TestSupport::ReadRaw(Local(f.Name)), contents[f.Name]);
  EXPECT_FALSE(fs::exists(Local(f.Name) + "." + f.MD5 + ".tmp"));
  // Mixed writes would show up as an MD5 mismatch, and a temporary file moved or deleted by the
  // other task as a missing file.
  EXPECT_EQ(log.Count("md5 not match"), 0);
  EXPECT_EQ(log.Count("file not found"), 0);
}

TEST_F(DownloadBatchTest, ACanceledJobAbortsItsTransfersAndStartsNoMore) {
  std::vector<FileVersion> files;
  for (int i = 0; i < 4; ++i) files.push_back(Serve("slow" + std::to_string(i), 100000));
  cdn->SetThrottle(1024, 5);
  // The job is shared because the cancelling owner is gone before the test reads the job's state.
  auto job = std::make_shared<Downloader>(2, files, nullptr, "HotUpdate");
  auto task = Downloader::Run(job, false);
  for (int i = 0; i < 20000 && cdn->BytesSent() == 0; ++i) {
    driver.Step(0.02);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  { const Downloader::CancelOnExit owner(job); }  // the owning routine goes away
  EXPECT_TRUE(job->IsCanceled());
  EXPECT_FALSE(Run(task));
  EXPECT_EQ(job->Error, "canceled");
  EXPECT_EQ(cdn->TotalHits(), 2);  // the two under way, none after
  EXPECT_EQ(job->FinishedCount, 0);
  // A canceled transfer leaves neither a finished file nor a partial one.
  for (const auto& f : files) {
    EXPECT_FALSE(fs::exists(Local(f.Name))) << f.Name;
    EXPECT_FALSE(fs::exists(Local(f.Name) + "." + f.MD5 + ".tmp")) << f.Name;
  }
}

TEST_F(DownloadBatchTest, WriteFileAndCheckFile) {
  const std::string path = env.doc + "/w/file.bin";
  EXPECT_TRUE(DownloadTask::WriteFile(path, "abc", Util::md5("abc")));
  EXPECT_EQ(TestSupport::ReadRaw(path), "abc");
  // The bytes are checked against the MD5 before the existing file is replaced.
  EXPECT_FALSE(DownloadTask::WriteFile(path, "xyz", Util::md5("abc")));
  EXPECT_EQ(TestSupport::ReadRaw(path), "abc");  // the old file stays
  // A missing file yields false and a logged error, not an exception.
  EXPECT_FALSE(DownloadTask::CheckFile(env.doc + "/none", Util::md5("abc")));
  EXPECT_EQ(log.Count("Write file failed: " + env.doc + "/none, file not found", Engine::LogType::Error), 1);
}

}  // namespace
}  // namespace Halvorn
