// On-demand bundles and files end to end: packed bundles served by a loopback server, the
// dynamic version list, the download queue's item, the web file downloader with resuming and its
// MD5 check handed to the main thread, and the records that wait on them.
#include <gtest/gtest.h>

#include <thread>

#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "platform/net/test/support/LoopbackServer.h"
#include "resources/BundleDownloader.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::LogType;
using Framework::ResAssets::LoadHelper::BundleDownloader;
using LQP = LoadQueuePriority;
using NetTest::LoopbackServer;
namespace fs = std::filesystem;

// Requests on-demand bundles and files through ResMgr and follows them from the queue over a
// loopback server to the checked file on disk. The fixture packs five bundles, moves them from the
// package to the server and writes the version list from which ResMgr gets each URL and MD5. Tests
// then set server faults, make requests and step frames until the tasks end. They compare the
// files in place, the partial files, the hits and Range headers the server saw, and the log. Most
// tests start the pump to serve the queues; the one about finished transfers calls the queue steps
// by hand.
std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  // The seed shifts the whole pattern, and i / 7 keeps it from being a plain arithmetic run. With
  // seed 9, byte 0 is 153, byte 1 is 184, and byte 7 is 217 + 153 + 1 = 371, cut to 115.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 17 + i / 7) & 0xff);
  return s;
}

// Keeps the served files, the version list and the server in step. Serve records a file and puts
// it on the server, but ResMgr learns of it only when WriteList has run afterwards.
class DynamicDownloadTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    server_ = std::make_unique<LoopbackServer>();
    // Makes ResMgr ask whatever list GameVersion::DynamicFileVersion holds at the time of a
    // request.
    DynamicFileVersionList::InstallResourceSource();
    // The bundle rules and the resources have to be in place before Pack reads them.
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/dynamicres", "Strategy": 2}])");
    for (int i = 0; i < 5; ++i) PutResource("dynamicres/b" + std::to_string(i) + ".bytes", Bytes(6000 + i, i));
    Pack();
    // On-demand bundles are not shipped: they move to the server.
    for (int i = 0; i < 5; ++i) {
      const std::string name = "b" + std::to_string(i);
      const std::string file = PackagedFile("dynamicres/" + name);
      // The MD5 is that of the packed bundle, not of the resource inside it, and the bytes must be
      // read before the file is removed.
      Serve(name, Util::GetFileBytes(file));
      // With the packaged copy gone, a load has to go through the download.
      fs::remove(file);
    }
    // A plain file that is not a bundle, for the DownloadDynamicFile tests.
    Serve("clip.mp4", Bytes(3000, 9));
    WriteList();
  }
  void TearDown() override {
    ResMgr::CancelLoadTask();  // ends transfers still running
    // The timeout is static, and one test lowers it to 1.
    BundleDownloader::DownloadTimeout = 40.f;
    GameVersion::DynamicFileVersion.reset();
    server_.reset();
    BundleFixture::TearDown();
  }

  // A file on the server under its name and MD5, listed with `listedMd5` (its own by default).
  void Serve(const std::string& name, const std::string& bytes, const std::string& listedMd5 = "") {
    // The listed MD5 goes into both the URL and the list. A wrong one therefore still leads to a
    // successful transfer, and the mismatch appears only when the bytes are checked.
    const std::string md5 = listedMd5.empty() ? Util::md5(bytes) : listedMd5;
    files_[name] = {bytes, md5};
    server_->Put("cdn/dynamicres/" + name + "." + md5, bytes);
  }
  void WriteList() {
    std::string text;
    // One line per file, such as clip.mp4=<md5>=3000.
    for (const auto& [name, f] : files_) text += name + "=" + f.md5 + "=" + std::to_string(f.bytes.size()) + "\n";
    TestSupport::WriteRaw(PackagedFile("dynamicres_version_list"), Util::Zip(text));
    // A new list object each time, so entries from an earlier call cannot linger.
    GameVersion::DynamicFileVersion = std::make_shared<DynamicFileVersionList>();
    GameVersion::DynamicFileVersion->LoadList(server_->Url("cdn/dynamicres"));
  }
  std::string Url(const std::string& name) const { return server_->Url("cdn/dynamicres/" + name + "." + files_.at(name).md5); }
  // The same path as in Url but without the host, as the server's faults, hits and ranges are
  // keyed.
  std::string ServerPath(const std::string& name) const { return "cdn/dynamicres/" + name + "." + files_.at(name).md5; }
  std::string Temp(const std::string& name) const {
    // The MD5 in the name keeps a partial file of one version from being resumed as another.
    return DocumentFile("dynamicres/" + name) + "." + files_.at(name).md5 + ".tmp";
  }
  // Frames, with the network given real time between them, until `done` holds.
  template <class F>
  bool Settle(F done) {
    // At most 20000 frames, which is 2000 s of virtual time and at least 20 s of real time, so a
    // stuck transfer fails the test instead of hanging it.
    for (int i = 0; i < 20000 && !done(); ++i) {
      driver.Step(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, since the last step may have been the one that fulfilled it.
    return done();
  }
  template <class T>
  T Await(const Engine::Task<T>& task) {
    EXPECT_TRUE(Settle([&] { return task.IsCompleted(); }));
    return task.GetResult();
  }

  struct Served {
    // The MD5 is the listed one, which need not match the bytes.
    std::string bytes, md5;
  };
  std::map<std::string, Served> files_;
  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(DynamicDownloadTest, ADynamicBundleDownloadsThenLoads) {
  StartPump();
  auto record = Await(ResMgr::Instance().LoadBundleAsync("dynamicres/b0", false, LQP::Normal));
  ASSERT_TRUE(record);
  ASSERT_TRUE(record->Loaded());
  EXPECT_EQ(record->ab->bundleName(), "dynamicres/b0");
  EXPECT_EQ(Util::GetFileBytes(DocumentFile("dynamicres/b0")), files_["b0"].bytes);
  EXPECT_FALSE(fs::exists(Temp("b0")));
  EXPECT_EQ(server_->Hits(ServerPath("b0")), 1);
  // The one request carried no Range header: there was no partial file to continue.
  EXPECT_EQ(server_->Ranges(ServerPath("b0")), std::vector<std::string>{""});
}

TEST_F(DynamicDownloadTest, AVerifiedFileInPlaceMakesNoRequest) {
  TestSupport::WriteRaw(DocumentFile("dynamicres/b1"), files_["b1"].bytes);
  TestSupport::WriteRaw(DocumentFile("dynamicres/clip.mp4"), files_["clip.mp4"].bytes);
  auto file = ResMgr::Instance().DownloadDynamicFile("dynamicres/clip.mp4", LQP::Normal);
  // A file that already matches its listed MD5 completes the task at once, so no pump is needed
  // yet.
  ASSERT_TRUE(file.IsCompleted());  // inside the request, without a frame
  EXPECT_TRUE(file.GetResult());
  StartPump();
  auto record = Await(ResMgr::Instance().LoadBundleAsync("dynamicres/b1", false, LQP::Normal));
  EXPECT_TRUE(record->Loaded());
  EXPECT_EQ(log.Count("download bundle exist dynamicres/b1"), 1);
  EXPECT_EQ(server_->TotalHits(), 0);
}

TEST_F(DynamicDownloadTest, AnUnknownNameMakesNoRequestAndDeletesNothing) {
  TestSupport::WriteRaw(DocumentFile("dynamicres/stranger"), "keep me");
  auto download = ResMgr::Instance().DownloadDynamicFile("dynamicres/stranger", LQP::Normal);
  ASSERT_TRUE(download.IsCompleted());
  EXPECT_FALSE(download.GetResult());
  // An unlisted name has no MD5 to check against, and the file on disk must not be taken for a
  // stale one.
  EXPECT_EQ(Util::GetFileBytes(DocumentFile("dynamicres/stranger")), "keep me");
  EXPECT_EQ(log.Count("fileName not found in remote version list: stranger"), 2);  // URL and MD5 lookups
  GameVersion::DynamicFileVersion.reset();  // no list at all
  auto noList = ResMgr::Instance().DownloadDynamicFile("dynamicres/clip.mp4", LQP::Normal);
  ASSERT_TRUE(noList.IsCompleted());
  EXPECT_FALSE(noList.GetResult());
  EXPECT_EQ(server_->TotalHits(), 0);
}

TEST_F(DynamicDownloadTest, ACutTransferResumesFromWhereItStopped) {
  // The connection is cut after 300 bytes of the body.
  server_->SetFaults(ServerPath("b2"), LoopbackServer::Faults::Cut(300));
  StartPump();
  auto first = Await(ResMgr::Instance().LoadBundleAsync("dynamicres/b2", false, LQP::Normal));
  EXPECT_FALSE(first->Loaded());
  EXPECT_EQ(log.Count("download bundle error Request Timeout: " + Url("b2"), LogType::Error), 1);
  // The bytes received so far stay under the temporary name, for the next request to build on.
  EXPECT_EQ(Util::GetFileBytes(Temp("b2")), files_["b2"].bytes.substr(0, 300));
  EXPECT_FALSE(fs::exists(DocumentFile("dynamicres/b2")));

  server_->ClearFaults();
  auto second = Await(ResMgr::Instance().LoadBundleAsync("dynamicres/b2", false, LQP::Normal));
  // The failed record is not replaced: the second request gets the same object and loads it.
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->Loaded());
  // Both requests took a reference, including the one whose load failed.
  EXPECT_EQ(second->refCount, 2u);
  // The second request starts at the size of the partial file, 300, and fetches just the rest.
  EXPECT_EQ(server_->Ranges(ServerPath("b2")), (std::vector<std::string>{"", "bytes=300-"}));
  EXPECT_EQ(Util::GetFileBytes(DocumentFile("dynamicres/b2")), files_["b2"].bytes);
  EXPECT_FALSE(fs::exists(Temp("b2")));
  EXPECT_EQ(log.Count("Current FileSize " + Temp("b2") + ": 300"), 1);
}

TEST_F(DynamicDownloadTest, AServerThatIgnoresRangeOrRefusesItRestartsTheFile) {
  const std::string& clip = files_["clip.mp4"].bytes;
  struct Case {
    const char* what;
    std::string partial;
    bool ignoreRange;
    std::vector<std::string> ranges;
  } cases[] = {
      {"range ignored", clip.substr(0, 1000), true, {"bytes=1000-"}},
      {"range not satisfiable", std::string(5000, 'x'), false, {"bytes=5000-", ""}},
  };
  StartPump();
  // In the first case the server sends all 3000 bytes although 1000 are on disk; appending them
  // would give 4000, so the file has to start over. In the second the partial file has 5000 bytes,
  // more than the whole clip, so the range is refused and a second request goes out without one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file left by the previous case would pass its MD5 check, and no request would be made.
    fs::remove(DocumentFile("dynamicres/clip.mp4"));
    TestSupport::WriteRaw(Temp("clip.mp4"), c.partial);
    server_->ClearFaults();
    if (c.ignoreRange) server_->SetFaults(ServerPath("clip.mp4"), LoopbackServer::Faults::IgnoreRange());
    // Ranges accumulate over both cases, so the comparison starts after those already recorded.
    const int before = server_->Hits(ServerPath("clip.mp4"));
    EXPECT_TRUE(Await(ResMgr::Instance().DownloadDynamicFile("dynamicres/clip.mp4", LQP::Normal)));
    EXPECT_EQ(Util::GetFileBytes(DocumentFile("dynamicres/clip.mp4")), clip);
    auto ranges = server_->Ranges(ServerPath("clip.mp4"));
    EXPECT_EQ(std::vector<std::string>(ranges.begin() + before, ranges.end()), c.ranges);
  }
}

TEST_F(DynamicDownloadTest, AFileWithTheWrongMd5LeavesNothingBehind) {
  Serve("liar", Bytes(2000, 5), "00112233445566778899aabbccddeeff");
  // The list from SetUp does not contain the new file.
  WriteList();
  StartPump();
  EXPECT_FALSE(Await(ResMgr::Instance().DownloadDynamicFile("dynamicres/liar", LQP::Normal)));
  EXPECT_EQ(log.Count("download bundle error md5 not match: " + Url("liar"), LogType::Error), 1);
  EXPECT_FALSE(fs::exists(DocumentFile("dynamicres/liar")));
  // A complete but wrong temporary file would otherwise be taken up by the next attempt.
  EXPECT_FALSE(fs::exists(Temp("liar")));
}

TEST_F(DynamicDownloadTest, TwoRequestsShareOneTransfer) {
  StartPump();
  auto& rm = ResMgr::Instance();
  auto a = rm.LoadBundleAsync("dynamicres/b3", false, LQP::Normal);
  // A load and a plain download of the same bundle join, even at different priorities.
  auto b = rm.DownloadBundleAsync("dynamicres/b3", LQP::High);
  auto c = rm.DownloadDynamicFile("dynamicres/clip.mp4", LQP::Normal);
  auto d = rm.DownloadDynamicFile("dynamicres/clip.mp4", LQP::Normal);
  EXPECT_TRUE(Await(a)->Loaded());
  EXPECT_TRUE(Await(b));
  EXPECT_TRUE(Await(c));
  EXPECT_TRUE(Await(d));
  EXPECT_EQ(server_->Hits(ServerPath("b3")), 1);
  EXPECT_EQ(server_->Hits(ServerPath("clip.mp4")), 1);
}

TEST_F(DynamicDownloadTest, FinishedTransfersAreCheckedTwoPerFrame) {
  // No pump is started, so the queue moves only when the test calls it.
  auto& rm = ResMgr::Instance();
  std::vector<Engine::Task<bool>> downloads;
  for (const char* name : {"b0", "b1", "b2"})
    downloads.push_back(rm.DownloadBundleFromPathAsync(std::string("dynamicres/") + name, LQP::Normal));
  ResMgr::UpdateQueues();  // the three transfers start
  while (ResMgr::PendingDownloadCompletions() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto inPlace = [&] {
    int n = 0;
    for (const char* name : {"b0", "b1", "b2"}) n += fs::exists(DocumentFile(std::string("dynamicres/") + name));
    return n;
  };
  // All three transfers are over, yet no file has its final name: the MD5 check and the move wait
  // for the main thread.
  EXPECT_EQ(inPlace(), 0);  // checked on the main thread only
  ResMgr::ProcessDownloadCompletions();
  // One call handles two of the three, and the next call takes the last.
  EXPECT_EQ(inPlace(), 2);
  EXPECT_EQ(ResMgr::PendingDownloadCompletions(), 1u);
  ResMgr::ProcessDownloadCompletions();
  EXPECT_EQ(inPlace(), 3);
  for (auto& t : downloads) EXPECT_TRUE(Await(t));
}

TEST_F(DynamicDownloadTest, TimeOutsErrorAnswersAndCancellationAreReported) {
  StartPump();
  auto& rm = ResMgr::Instance();
  BundleDownloader::DownloadTimeout = 1.f;
  server_->SetFaults(ServerPath("b0"), LoopbackServer::Faults::Stall());
  EXPECT_FALSE(Await(rm.DownloadBundleAsync("dynamicres/b0", LQP::Normal)));
  EXPECT_EQ(log.Count("download bundle error Request Timeout: " + Url("b0"), LogType::Error), 1);

  server_->SetFaults(ServerPath("b1"), LoopbackServer::Faults::Status(404));
  auto record = Await(rm.LoadBundleAsync("dynamicres/b1", false, LQP::Normal));
  // A failed load still yields a record, one that is not loaded.
  EXPECT_FALSE(record->Loaded());
  EXPECT_EQ(log.Count("download bundle error http error: " + Url("b1"), LogType::Error), 1);
  EXPECT_EQ(log.Count("download dynamicres/b1 failed", LogType::Error), 1);

  // Back to 40 s, so that the cancellation ends the next stall and not the timeout.
  BundleDownloader::DownloadTimeout = 40.f;
  server_->SetFaults(ServerPath("b2"), LoopbackServer::Faults::Stall());
  auto canceled = rm.DownloadBundleAsync("dynamicres/b2", LQP::Normal);
  // The cancellation must meet a transfer that has reached the server, not one still queued.
  ASSERT_TRUE(Settle([&] { return server_->Hits(ServerPath("b2")) == 1; }));
  ResMgr::CancelLoadTask();
  ASSERT_TRUE(Settle([&] { return canceled.IsCompleted(); }));
  EXPECT_TRUE(canceled.IsCanceled());
  // The task may complete before the transfer has noticed the cancellation, so the log line gets
  // its own wait.
  EXPECT_TRUE(Settle([&] { return log.Count("download bundle error Request Cancel: " + Url("b2")) == 1; }));
}

TEST_F(DynamicDownloadTest, FiveDownloadsRunFourAtATime) {
  // Stalled answers keep their places occupied, so a fifth request would show up as a fifth hit.
  for (int i = 0; i < 5; ++i)
    server_->SetFaults(ServerPath("b" + std::to_string(i)), LoopbackServer::Faults::Stall());
  std::vector<Engine::Task<bool>> downloads;
  for (int i = 0; i < 5; ++i)
    downloads.push_back(ResMgr::Instance().DownloadBundleFromPathAsync("dynamicres/b" + std::to_string(i), LQP::Normal));
  StartPump();
  ASSERT_TRUE(Settle([&] { return server_->TotalHits() == 4; }));
  // Extra frames and real time give a fifth transfer the chance to appear before the count is
  // checked again.
  Frames(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server_->TotalHits(), 4);
  server_->ClearFaults();  // later requests are answered; the four stalled ones stay stalled
  ResMgr::CancelLoadTask();
  // This includes the fifth download, which was still waiting when the queue was canceled.
  ASSERT_TRUE(Settle([&] { return std::all_of(downloads.begin(), downloads.end(), [](auto& t) { return t.IsCompleted(); }); }));
}

}  // namespace
}  // namespace Halvorn::BundleTest
