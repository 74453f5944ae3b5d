// The web file downloader on its own: what Initialize finds on disk, and Start's outcomes against
// a loopback server, each marking the download done.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "net/NetAnalytics.h"
#include "hotupdate/WebFileDownloader.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/net/test/support/LoopbackServer.h"
#include "platform/net/test/support/TestCertificates.h"
#include "resources/ResMgr.h"

namespace Halvorn::FileDownloader {
namespace {

namespace fs = std::filesystem;
using NetTest::LoopbackServer;

// Runs the downloader against real files in a test directory and a loopback server. A test
// prepares the target and temporary files, calls Initialize, which may already settle the outcome,
// and then lets Finish drive Start to its end. What counts afterwards is the error, the target and
// whether the temporary file is left to resume. The temporary name is built from the target and
// the MD5, so set-up must compute the MD5 first.
class WebFileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestSupport::FreshDir();
    // 4096 + 4 = 4100 bytes. Tests that resume from the first 1000 leave 3100 to fetch.
    body = std::string(4096, 'q') + "tail";
    md5 = Util::md5(body);
    target = dir + "/files/clip.mp4";
    temp = target + "." + md5 + ".tmp";
    fs::create_directories(dir + "/files");
  }
  // Runs the download to its end as the frame loop would.
  void Finish(WebFileDownloader& d, float duration = 40.f, Engine::CancellationToken token = {}) {
    // The calling thread has to run the completions and the frame point itself while it waits,
    // since no frame loop runs in the test. The short sleep keeps the wait from spinning.
    auto task = d.Start(duration, token);
    while (!task.IsCompleted()) {
      ResMgr::ProcessDownloadCompletions();
      Engine::TaskScheduler::RunFramePoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    task.GetResult();
  }
  std::string dir, body, md5, target, temp;
};

// A target counts only if its MD5 matches; a stale one is deleted. A temporary file with the right
// MD5 becomes the target, even when resuming is off. Any other temporary file stays only when
// resuming is on.
TEST_F(WebFileDownloaderTest, InitializeSettlesWhatIsOnDisk) {
  struct Case {
    const char* what;
    std::optional<std::string> targetBytes, tempBytes;
    bool resume;
    bool done;
    bool targetAfter, tempAfter;
  } cases[] = {
      {"verified target", body, std::nullopt, true, true, true, false},
      {"stale target", "old", std::nullopt, true, false, false, false},
      {"finished temporary file", std::nullopt, body, true, true, true, false},
      {"stale target and finished temporary file", "old", body, false, true, true, false},
      {"partial file kept for resuming", std::nullopt, body.substr(0, 10), true, false, false, true},
      {"partial file dropped without resuming", std::nullopt, body.substr(0, 10), false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files go first, because a case without bytes means the file is absent and must not
    // inherit one from the case before.
    fs::remove(target);
    fs::remove(temp);
    if (c.targetBytes) TestSupport::WriteRaw(target, *c.targetBytes);
    if (c.tempBytes) TestSupport::WriteRaw(temp, *c.tempBytes);
    WebFileDownloader d;
    d.Initialize("http://127.0.0.1:9/clip.mp4", target, md5, c.resume);
    EXPECT_EQ(d.TMPFileLocalPath, temp);
    EXPECT_EQ(d.IsSuccessDone(), c.done);
    EXPECT_EQ(d.IsDone(), c.done);
    // None is also the error of a download that has yet to run, so it does not by itself mean
    // success.
    EXPECT_EQ(d.DownloadError(), FileDownloadError::None);
    EXPECT_EQ(fs::exists(target), c.targetAfter);
    EXPECT_EQ(fs::exists(temp), c.tempAfter);
    if (c.targetAfter) {
      EXPECT_EQ(Util::GetFileBytes(target), body);
    }
  }
}

// The MD5 is part of the temporary file's name, so a value that is not an MD5 is refused before
// any file is touched. The download ends at once as MD5NotMatch.
TEST_F(WebFileDownloaderTest, AnMd5ThatIsNoMd5TouchesNothing) {
  Engine::LogCapture log;
  // These bytes match no MD5 given here; with a well-formed one, Initialize would delete them as a
  // stale target.
  TestSupport::WriteRaw(target, "keep");
  WebFileDownloader d;
  d.Initialize("http://127.0.0.1:9/clip.mp4", target, "../../x", true);
  EXPECT_TRUE(d.IsDone());
  EXPECT_EQ(d.DownloadError(), FileDownloadError::MD5NotMatch);
  EXPECT_EQ(Util::GetFileBytes(target), "keep");
  EXPECT_EQ(log.Count("is not an MD5", Engine::LogType::Error), 1);
  Finish(d);  // done already: no request
  EXPECT_EQ(d.DownloadError(), FileDownloadError::MD5NotMatch);
}

TEST_F(WebFileDownloaderTest, StartResumesAppendsAndVerifies) {
  LoopbackServer server;
  server.Put("clip", body);
  TestSupport::WriteRaw(temp, body.substr(0, 1000));
  WebFileDownloader d;
  d.Initialize(server.Url("clip"), target, md5, true);
  ASSERT_FALSE(d.IsDone());
  Finish(d);
  EXPECT_TRUE(d.IsSuccessDone());
  // The range starts at the length of the partial file, 1000. The rest is appended, and the MD5
  // then covers the joined file.
  EXPECT_EQ(server.Ranges("clip"), std::vector<std::string>{"bytes=1000-"});
  EXPECT_EQ(Util::GetFileBytes(target), body);
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(WebFileDownloaderTest, EveryFailureEndsDone) {
  LoopbackServer server;
  server.Put("clip", body);
  struct Case {
    const char* what;
    LoopbackServer::Faults faults;
    FileDownloadError error;
    // An error status leaves no temporary file, while a transfer cut after 100 bytes keeps what
    // arrived for a later resume.
    bool partialKept;
  } cases[] = {
      {"server error", LoopbackServer::Faults::Status(500), FileDownloadError::HttpError, false},
      {"not found", LoopbackServer::Faults::Status(404), FileDownloadError::HttpError, false},
      {"cut transfer", LoopbackServer::Faults::Cut(100), FileDownloadError::Timeout, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(temp);
    server.SetFaults("clip", c.faults);
    WebFileDownloader d;
    d.Initialize(server.Url("clip"), target, md5, true);
    Finish(d);
    EXPECT_TRUE(d.IsDone());
    EXPECT_FALSE(d.IsSuccessDone());
    EXPECT_EQ(d.DownloadError(), c.error);
    EXPECT_EQ(fs::exists(temp), c.partialKept);
    EXPECT_FALSE(fs::exists(target));
  }
  // A refused connection is reported as Timeout too, the same error as a cut transfer. The last
  // case left its partial file, so this attempt starts with one on disk.
  WebFileDownloader unreachable;
  unreachable.Initialize("http://127.0.0.1:1/clip", target, md5, true);
  Finish(unreachable);
  EXPECT_EQ(unreachable.DownloadError(), FileDownloadError::Timeout);
}

// A status outside the 4xx and 5xx range is not enough for success. The last case answers with a
// range from byte 10 when byte 1000 was asked for; appending that would put wrong bytes in the
// middle of the file.
TEST_F(WebFileDownloaderTest, OnlyA200OrA206WhereThePartialFileEndsIsTheFile) {
  LoopbackServer server;
  server.Put("clip", body);
  struct Case {
    const char* what;
    LoopbackServer::Faults faults;
  } cases[] = {
      {"no content", LoopbackServer::Faults::Status(204)},
      {"not modified", LoopbackServer::Faults::Status(304)},
      {"a redirect without a location", LoopbackServer::Faults::Status(302)},
      {"a range from elsewhere", LoopbackServer::Faults::RangeFrom(10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.SetFaults("clip", c.faults);
    // Written anew for each case, so that each request asks to resume at 1000.
    TestSupport::WriteRaw(temp, body.substr(0, 1000));
    WebFileDownloader d;
    d.Initialize(server.Url("clip"), target, md5, true);
    Finish(d);
    EXPECT_TRUE(d.IsDone());
    EXPECT_EQ(d.DownloadError(), FileDownloadError::HttpError);
    EXPECT_EQ(Util::GetFileBytes(temp), body.substr(0, 1000));  // kept for the next attempt
    EXPECT_FALSE(fs::exists(target));
  }
  // The next attempt against a sound server resumes it.
  server.ClearFaults();
  WebFileDownloader d;
  d.Initialize(server.Url("clip"), target, md5, true);
  Finish(d);
  EXPECT_TRUE(d.IsSuccessDone());
  EXPECT_EQ(Util::GetFileBytes(target), body);
}

// The server never stops sending, so only the size from the list ends this transfer. Passing it
// gives HttpError and drops the temporary file, unlike a cut transfer, whose bytes are still worth
// resuming.
TEST_F(WebFileDownloaderTest, TheListsSizeBoundsTheTransfer) {
  LoopbackServer server;
  server.SetFaults("clip", LoopbackServer::Faults::Endless());
  WebFileDownloader d;
  d.Initialize(server.Url("clip"), target, md5, true);
  // Set between Initialize and Start, so the limit of 4100 bytes is known before the first byte
  // arrives.
  d.SetFileSize(static_cast<int64_t>(body.size()));
  Finish(d);
  EXPECT_EQ(d.DownloadError(), FileDownloadError::HttpError);
  EXPECT_FALSE(fs::exists(temp));  // not the listed file: nothing kept to resume
  EXPECT_FALSE(fs::exists(target));
  // The exact size passes.
  server.ClearFaults();
  server.Put("clip", body);
  // The limit is inclusive: a body of exactly 4100 bytes is accepted.
  WebFileDownloader exact;
  exact.Initialize(server.Url("clip"), target, md5, true);
  exact.SetFileSize(static_cast<int64_t>(body.size()));
  Finish(exact);
  EXPECT_TRUE(exact.IsSuccessDone());
}

// Zero or a negative duration falls back to 40 seconds, so it cannot switch the time limit off.
// Whole seconds drop the fraction but stay at 1 or more: 12.7 gives 12 and 0.2 gives 1.
// EffectiveDuration keeps fractions, so 0.5 stays 0.5.
TEST(WebFileDownloaderDuration, NoDurationIsTheDefaultTimeOutNeverNone) {
  EXPECT_EQ(WholeSeconds(0.f), 40);
  EXPECT_EQ(WholeSeconds(-3.f), 40);
  EXPECT_EQ(WholeSeconds(0.2f), 1);
  EXPECT_EQ(WholeSeconds(12.7f), 12);
  EXPECT_EQ(EffectiveDuration(0.f), StaticSetting::defaultTimeout);
  EXPECT_EQ(EffectiveDuration(0.5f), 0.5f);
}

TEST_F(WebFileDownloaderTest, AnUntrustedCertificateIsACertificateError) {
  fs::create_directories(dir + "/ca");
  fs::create_directories(dir + "/other");
  const auto certs = NetTest::TestCertificates::Make(dir + "/ca");
  const auto foreign = NetTest::TestCertificates::Make(dir + "/other", true);
  // Only the first set's authority is accepted, while the server below presents a certificate from
  // the second set.
  Engine::WebRequest::SetCaBundle(certs.caFile);
  LoopbackServer impostor(foreign.certFile, foreign.keyFile);
  impostor.Put("clip", body);
  Engine::LogCapture log;
  WebFileDownloader d;
  d.Initialize(impostor.Url("clip", "https"), target, md5, true);
  Finish(d);
  // The bundle is a static setting, so it is reset here before other tests make requests.
  Engine::WebRequest::SetCaBundle("");
  EXPECT_EQ(d.DownloadError(), FileDownloadError::CertificateError);
  EXPECT_EQ(log.Count("the certificate was refused", Engine::LogType::Error), 1);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(WebFileDownloaderTest, LinksPlantedAtItsFilesLeadNothingOutside) {
  LoopbackServer server;
  server.Put("clip", body);
  const std::string outside = dir + "/outside";
  TestSupport::WriteRaw(outside, "keep");
  // A link at the temporary name: never written through, never reported as a success.
  fs::create_symlink(outside, temp);
  WebFileDownloader d;
  d.Initialize(server.Url("clip"), target, md5, true);
  Finish(d);
  EXPECT_FALSE(d.IsSuccessDone());
  EXPECT_EQ(Util::GetFileBytes(outside), "keep");
  EXPECT_EQ(server.Ranges("clip"), std::vector<std::string>{""});  // a link is no partial file
  // Removes the link itself and not the file it points to, which is still needed below.
  fs::remove(temp);
  // A link at the target pointing at a file with the right bytes is no finished download: it is
  // replaced by the downloaded file.
  TestSupport::WriteRaw(outside, body);
  fs::create_symlink(outside, target);
  WebFileDownloader again;
  again.Initialize(server.Url("clip"), target, md5, true);
  // The bytes behind the link have the right MD5, so a check of content alone would have called
  // this finished.
  EXPECT_FALSE(again.IsDone());
  Finish(again);
  EXPECT_TRUE(again.IsSuccessDone());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Util::GetFileBytes(target), body);
}

// The server stalls, so the download can only end through the token. The four bytes on disk must
// survive that as a partial file would after any interruption.
TEST_F(WebFileDownloaderTest, ACancellationKeepsThePartialFile) {
  LoopbackServer server;
  server.SetFaults("clip", LoopbackServer::Faults::Stall());
  TestSupport::WriteRaw(temp, "part");
  Engine::CancellationTokenSource cancel;
  WebFileDownloader d;
  d.Initialize(server.Url("clip"), target, md5, true);
  // Started directly instead of through Finish, since the test has to act while the download is
  // running.
  auto task = d.Start(40.f, cancel.Token());
  while (server.Hits("clip") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Comes after the server has seen the request, so the cancellation meets a transfer in progress
  // and not one that has yet to begin.
  cancel.Cancel();
  while (!task.IsCompleted()) {
    Engine::TaskScheduler::RunFramePoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(d.IsDone());
  EXPECT_EQ(d.DownloadError(), FileDownloadError::Canceled);
  EXPECT_EQ(Util::GetFileBytes(temp), "part");
}

TEST_F(WebFileDownloaderTest, FailuresAreReportedToAnalytics) {
  std::vector<std::string> reports;
  // The hooks are static and capture the local list by reference, so both must be cleared before
  // this test returns.
  NetAnalytics::AFTrackDownloadState = [&](ConnState s, const std::string&, const std::string& message) {
    reports.push_back("state " + std::to_string(static_cast<int>(s)) + " " + message);
  };
  NetAnalytics::AFTrackNetworkError = [&](const std::string& type, const std::string&, const std::string& detail,
                                          const std::string& status, const std::string&, const std::string&) {
    reports.push_back(type + " " + detail + " " + status);
  };
  LoopbackServer server;
  server.Put("clip", body);
  server.Put("version_list.1.0.1", body);
  // Every failure reports a state. A failed version list adds its own report with the HTTP status.
  // A cut transfer adds a time-out report with the 40 seconds that Finish passes by default; its
  // status is empty, which is why that text ends in a space.
  struct Case {
    const char* path;
    LoopbackServer::Faults faults;
    std::vector<std::string> expected;
  } cases[] = {
      {"clip", LoopbackServer::Faults::Status(404), {"state 7 ProtocolError"}},
      {"version_list.1.0.1", LoopbackServer::Faults::Status(500),
       {"state 7 ProtocolError", "request_version_list_failed HTTP 500 500"}},
      {"clip", LoopbackServer::Faults::Cut(10), {"state 7 transfer closed with outstanding read data remaining",
                                                 "download_dynamic_failed time out 40 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    reports.clear();
    // The temporary name depends on the target and not on the address, so all cases share this one
    // file.
    fs::remove(temp);
    server.SetFaults(c.path, c.faults);
    WebFileDownloader d;
    d.Initialize(server.Url(c.path), target, md5, false);
    Finish(d);
    EXPECT_EQ(reports, c.expected);
  }
  NetAnalytics::AFTrackDownloadState = nullptr;
  NetAnalytics::AFTrackNetworkError = nullptr;
}

}  // namespace
}  // namespace Halvorn::FileDownloader
