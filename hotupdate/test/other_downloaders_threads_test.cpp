// The two further downloaders and the buffer pool, tested like WebFileDownloader: resuming a
// partial file with a range, the outcomes of a failed transfer, and the pool's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "hotupdate/DownloadHandlerFileRange.h"
#include "hotupdate/WebRequestDownloader.h"
#include "hotupdate/WebScriptHandler.h"
#include "platform/engine/Cancellation.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/net/test/support/LoopbackServer.h"

namespace Halvorn::FileDownloader {
namespace {

namespace fs = std::filesystem;
using NetTest::LoopbackServer;

// Runs one set of tests on both WebScriptHandler and WebRequestDownloader against a loopback HTTP
// server, then checks the buffer pool and Reset on their own. A test gives the server a body or a
// fault, initializes a downloader with URL, target and MD5, and drives its task to the end, mostly
// through Run. Bytes gather in a temporary file beside the target, and the target appears only
// once the MD5 matches. Tests therefore seed the temporary file to force a resume and inspect it
// to see what a failure left.
template <class T>
class OtherDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestSupport::FreshDir();
    // 3 << 20 is 3145728 bytes, three buffers of 1048576, and the three extra letters spill into a
    // fourth.
    body = std::string(3 << 20, 'r') + "end";  // more than one pooled buffer
    // Scatters differing bytes through the body (index 4093 gets 253), so a lost or swapped block
    // is likely to change the MD5. The hash is taken after this.
    for (size_t i = 0; i < body.size(); i += 4093) body[i] = static_cast<char>(i);
    md5 = Util::md5(body);
    target = dir + "/f/clip";
    // Has to equal the name the downloader builds for itself, or a seeded partial file would not
    // be found.
    temp = target + "." + md5 + ".tmp";
  }
  // Runs the download to its end on the test's thread. The loop has no limit of its own and relies
  // on the 40 seconds given to Start. whileRunning is called before each frame, which lets a test
  // step in during the transfer.
  FileDownloadError Run(T& d, Engine::CancellationToken token = {}, std::function<void()> whileRunning = nullptr) {
    auto task = d.Start(40.f, token);
    while (!task.IsCompleted()) {
      if (whileRunning) whileRunning();
      // Nothing else in the test runs the scheduler's frame points, so the waiting loop has to.
      Engine::TaskScheduler::RunFramePoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    task.GetResult();
    EXPECT_TRUE(d.IsDone());
    return d.DownloadError();
  }
  std::string dir, body, md5, target, temp;
};

using Downloaders = ::testing::Types<WebScriptHandler, WebRequestDownloader>;
TYPED_TEST_SUITE(OtherDownloaderTest, Downloaders);

TYPED_TEST(OtherDownloaderTest, ResumesAPartialFileWithARange) {
  LoopbackServer server;
  server.Put("clip", this->body);
  // Bytes 0 to 999 are already on disk, so the request must ask from offset 1000 onwards.
  TestSupport::WriteRaw(this->temp, this->body.substr(0, 1000));
  TypeParam d;
  d.Initialize(server.Url("clip"), this->target, this->md5, true);
  EXPECT_EQ(this->Run(d), FileDownloadError::None);
  EXPECT_TRUE(d.IsSuccessDone());
  EXPECT_EQ(server.Ranges("clip"), std::vector<std::string>{"bytes=1000-"});
  EXPECT_EQ(Util::GetFileBytes(this->target), this->body);
  EXPECT_FALSE(fs::exists(this->temp));
}

TYPED_TEST(OtherDownloaderTest, FailedTransfers) {
  LoopbackServer server;
  server.Put("clip", this->body);
  // Arrives complete with a good status, so only the MD5 comparison can reject it.
  server.Put("other", "not the file");
  struct Case {
    const char* path;
    LoopbackServer::Faults faults;
    FileDownloadError error;
  } cases[] = {
      {"clip", LoopbackServer::Faults::Status(404), FileDownloadError::HttpError},
      {"other", {}, FileDownloadError::MD5NotMatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    server.SetFaults(c.path, c.faults);
    TypeParam d;
    d.Initialize(server.Url(c.path), this->target, this->md5, true);
    EXPECT_EQ(this->Run(d), c.error);
    EXPECT_FALSE(fs::exists(this->target));
  }
  // A cut transfer keeps its partial file for the next attempt.
  server.SetFaults("clip", LoopbackServer::Faults::Cut(5000));
  TypeParam d;
  d.Initialize(server.Url("clip"), this->target, this->md5, true);
  const auto error = this->Run(d);
  // A connection cut midway may surface as either error, so both are accepted.
  EXPECT_TRUE(error == FileDownloadError::Timeout || error == FileDownloadError::HttpError);
  EXPECT_TRUE(fs::exists(this->temp));
}

TYPED_TEST(OtherDownloaderTest, RefusedAnswersKeepThePartialFileAsItWas) {
  LoopbackServer server;
  server.Put("clip", this->body);
  // 204 and 302 are not error statuses, yet they bring no file. A range starting at 7 would put
  // the wrong bytes behind the 1000 held. None of these answers may touch the partial file.
  for (auto faults : {LoopbackServer::Faults::Status(204), LoopbackServer::Faults::Status(302),
                      LoopbackServer::Faults::RangeFrom(7), LoopbackServer::Faults::Status(400)}) {
    server.SetFaults("clip", faults);
    // Seeded anew each round with the same 1000 bytes. The last round leaves them in place for the
    // whole-answer download after the loop.
    TestSupport::WriteRaw(this->temp, this->body.substr(0, 1000));
    TypeParam d;
    d.Initialize(server.Url("clip"), this->target, this->md5, true);
    EXPECT_EQ(this->Run(d), FileDownloadError::HttpError);
    EXPECT_EQ(Util::GetFileBytes(this->temp), this->body.substr(0, 1000));
  }
  // A whole answer to the range replaces the partial file.
  server.SetFaults("clip", LoopbackServer::Faults::IgnoreRange());
  TypeParam d;
  d.Initialize(server.Url("clip"), this->target, this->md5, true);
  EXPECT_EQ(this->Run(d), FileDownloadError::None);
  EXPECT_EQ(Util::GetFileBytes(this->target), this->body);
}

TYPED_TEST(OtherDownloaderTest, TheListsSizeBoundsTheTransferAndLinksAreRefused) {
  LoopbackServer server;
  server.SetFaults("clip", LoopbackServer::Faults::Endless());
  TypeParam endless;
  endless.Initialize(server.Url("clip"), this->target, this->md5, true);
  // The body never ends, so the listed size is what stops it. Unlike after a cut transfer, the
  // temporary file is removed.
  endless.SetFileSize(4096);
  EXPECT_EQ(this->Run(endless), FileDownloadError::HttpError);
  EXPECT_FALSE(fs::exists(this->temp));

  server.ClearFaults();
  server.Put("clip", this->body);
  fs::create_directories(fs::path(this->temp).parent_path());
  TestSupport::WriteRaw(this->dir + "/outside", "keep");
  // The temporary path now points at a file outside the download folder, and opening it for
  // writing in the usual way would overwrite that file.
  fs::create_symlink(this->dir + "/outside", this->temp);
  TypeParam linked;
  linked.Initialize(server.Url("clip"), this->target, this->md5, true);
  // Refused, or the link removed and the file fetched anew: never written through.
  if (this->Run(linked) == FileDownloadError::None) {
    EXPECT_EQ(Util::GetFileBytes(this->target), this->body);
  }
  EXPECT_EQ(Util::GetFileBytes(this->dir + "/outside"), "keep");
  EXPECT_FALSE(fs::is_symlink(this->target));
}

TYPED_TEST(OtherDownloaderTest, ACancellationEndsCanceled) {
  LoopbackServer server;
  server.SetFaults("clip", LoopbackServer::Faults::Stall());
  Engine::CancellationTokenSource cancel;
  TypeParam d;
  d.Initialize(server.Url("clip"), this->target, this->md5, true);
  // Cancels only after the server has seen the request, so a running transfer is canceled and not
  // one that has yet to begin.
  EXPECT_EQ(this->Run(d, cancel.Token(), [&] {
    if (server.Hits("clip") > 0) cancel.Cancel();
  }), FileDownloadError::Canceled);
}

TYPED_TEST(OtherDownloaderTest, AStalledTransferTimesOutKeepingItsPartialFile) {
  LoopbackServer server;
  server.SetFaults("clip", LoopbackServer::Faults::Stall());
  TestSupport::WriteRaw(this->temp, "part");
  TypeParam d;
  d.Initialize(server.Url("clip"), this->target, this->md5, true);
  // Run always allows 40 seconds, so this test starts the task itself with half a second and
  // repeats the waiting loop.
  auto task = d.Start(0.5f, {});
  while (!task.IsCompleted()) {
    Engine::TaskScheduler::RunFramePoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(d.DownloadError(), FileDownloadError::Timeout);
  EXPECT_EQ(Util::GetFileBytes(this->temp), "part");
}

TEST(CachedBuffer, AFifoOfMebibyteBuffers) {
  using Pool = DownloadHandlerFileRange::CachedBuffer;
  // The pool is static, so buffers left by earlier downloads are dropped before counting.
  Pool::Clear();
  auto a = Pool::GetBuffer();
  EXPECT_EQ(a.size(), 1048576u);
  auto b = Pool::GetBuffer();
  // Marks each buffer, so the one handed out later can be told apart.
  a[0] = 'a';
  b[0] = 'b';
  Pool::CollectBuffer(std::move(a));
  Pool::CollectBuffer(std::move(b));
  EXPECT_EQ(Pool::Count(), 2u);
  EXPECT_EQ(Pool::GetBuffer()[0], 'a');  // the oldest first
  // One buffer was just taken out, which leaves one. The 10-byte vector has the wrong size and is
  // not kept, so the count stays 1.
  Pool::CollectBuffer(std::vector<char>(10));  // not a pool buffer
  EXPECT_EQ(Pool::Count(), 1u);
  Pool::Clear();
  EXPECT_EQ(Pool::Count(), 0u);
}

TEST(WebRequestDownloader, CannotBeReset) {
  WebRequestDownloader d;
  // A WebRequestDownloader serves one download, and a further attempt needs a new object, as in
  // the tests above.
  EXPECT_THROW(d.Reset(), std::logic_error);
}

}  // namespace
}  // namespace Halvorn::FileDownloader
