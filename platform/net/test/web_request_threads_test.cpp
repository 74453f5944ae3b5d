// The libcurl web request against loopback servers: bodies to files with and without resuming,
// error answers, cut and stalled transfers, time-outs, aborts, many transfers at once, and HTTPS
// checked against a test authority.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/net/WebRequest.h"
#include "platform/net/test/support/LoopbackServer.h"
#include "platform/net/test/support/TestCertificates.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using NetTest::LoopbackServer;
using Outcome = WebRequest::Outcome;
using Result = WebRequest::Result;

std::string Folder() {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  fs::path base = env && *env ? env : ::testing::TempDir();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = base / "net" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

// Sends and waits for the completion, which runs on the worker thread.
Outcome Fetch(WebRequest& request) {
  std::promise<Outcome> done;
  auto outcome = done.get_future();
  request.Send([&done](const Outcome& o) { done.set_value(o); });
  return outcome.get();
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = Folder(); }
  void TearDown() override { WebRequest::SetCaBundle(""); }
  std::string dir;
};

TEST_F(WebRequestTest, AGetWritesTheBodyToTheFileAndSendsItsHeaders) {
  LoopbackServer server;
  const std::string body = Bytes(70000);
  server.Put("files/a.bin", body);
  WebRequest request(server.Url("files/a.bin"));
  request.SetRequestHeader("X-Halvorn", "yes");
  request.SetDownloadFile(dir + "/sub/a.bin", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::Success) << o.error;
  EXPECT_EQ(o.responseCode, 200);
  EXPECT_EQ(o.bytesWritten, body.size());
  EXPECT_EQ(Read(dir + "/sub/a.bin"), body);
  EXPECT_EQ(server.LastHeaders("files/a.bin").find("X-Halvorn")->second, "yes");
  EXPECT_THROW(request.Send([](const Outcome&) {}), std::logic_error);
}

TEST_F(WebRequestTest, TheFileGrowsOnlyWithPartialContent) {
  const std::string body = Bytes(5000);
  struct Case {
    const char* what;
    bool append;
    bool ignoreRange;
    long code;
  } cases[] = {
      {"resumed", true, false, 206},
      {"server ignores the range", true, true, 200},
      {"not appending", false, false, 206},
  };
  for (const auto& c : cases) {
    LoopbackServer server;
    server.Put("f", body);
    if (c.ignoreRange) server.SetFaults("f", LoopbackServer::Faults::IgnoreRange());
    const std::string file = dir + "/f";
    Write(file, body.substr(0, 1000));
    WebRequest request(server.Url("f"));
    request.SetRequestHeader("Range", "bytes=1000-");
    request.SetDownloadFile(file, c.append);
    const Outcome o = Fetch(request);
    EXPECT_EQ(o.result, Result::Success) << c.what;
    EXPECT_EQ(o.responseCode, c.code) << c.what;
    const std::string expected = c.append || c.ignoreRange ? body : body.substr(1000);
    EXPECT_EQ(Read(file), expected) << c.what;
    EXPECT_EQ(server.Ranges("f"), std::vector<std::string>{"bytes=1000-"}) << c.what;
  }
}

TEST_F(WebRequestTest, ErrorAnswersLeaveTheFileAlone) {
  LoopbackServer server;
  server.Put("f", Bytes(100));
  const std::string file = dir + "/f";
  for (int status : {404, 416, 500}) {
    Write(file, "partial");
    server.SetFaults("f", LoopbackServer::Faults::Status(status));
    WebRequest request(server.Url("f"));
    request.SetDownloadFile(file, true);
    const Outcome o = Fetch(request);
    EXPECT_EQ(o.result, Result::ProtocolError) << status;
    EXPECT_EQ(o.responseCode, status);
    EXPECT_EQ(Read(file), "partial") << status;
  }
  WebRequest missing(server.Url("nothing/here"));
  missing.SetDownloadFile(dir + "/missing", false);
  EXPECT_EQ(Fetch(missing).responseCode, 404);
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(WebRequestTest, ACutTransferFailsAndKeepsWhatArrived) {
  LoopbackServer server;
  const std::string body = Bytes(4000);
  server.Put("f", body);
  server.SetFaults("f", LoopbackServer::Faults::Cut(300));
  WebRequest request(server.Url("f"));
  request.SetDownloadFile(dir + "/f", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::ConnectionError);
  EXPECT_FALSE(o.timedOut);
  EXPECT_FALSE(o.error.empty());
  EXPECT_EQ(o.bytesWritten, 300u);
  EXPECT_EQ(Read(dir + "/f"), body.substr(0, 300));
}

TEST_F(WebRequestTest, TheTimeOutEndsAStalledTransfer) {
  LoopbackServer server;
  server.Put("slow", "x");
  server.SetFaults("slow", LoopbackServer::Faults::Stall());
  WebRequest request(server.Url("slow"));
  request.SetTimeout(1);
  request.SetDownloadFile(dir + "/slow", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::ConnectionError);
  EXPECT_TRUE(o.timedOut);
}

TEST_F(WebRequestTest, AbortEndsATransferFromAnyThread) {
  LoopbackServer server;
  server.SetFaults("slow", LoopbackServer::Faults::Stall());
  WebRequest request(server.Url("slow"));
  std::promise<Outcome> done;
  auto outcome = done.get_future();
  request.Send([&done](const Outcome& o) { done.set_value(o); });
  while (server.Hits("slow") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::thread([&request] { request.Abort(); }).join();
  const Outcome o = outcome.get();
  EXPECT_TRUE(o.aborted);
  EXPECT_EQ(o.result, Result::ConnectionError);

  WebRequest never(server.Url("never"));
  never.Abort();
  EXPECT_TRUE(Fetch(never).aborted);
  EXPECT_EQ(server.Hits("never"), 0);
}

TEST_F(WebRequestTest, ManyTransfersRunAtOnceOnTheWorker) {
  LoopbackServer server;
  server.SetFaults("slow", LoopbackServer::Faults::Stall());
  WebRequest slow(server.Url("slow"));
  std::promise<Outcome> slowDone;
  auto slowOutcome = slowDone.get_future();
  slow.Send([&slowDone](const Outcome& o) { slowDone.set_value(o); });
  std::vector<std::unique_ptr<WebRequest>> requests;
  std::vector<std::promise<Outcome>> promises(8);
  std::vector<std::future<Outcome>> futures;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i);
    server.Put(name, Bytes(1000 + i));
    requests.push_back(std::make_unique<WebRequest>(server.Url(name)));
    requests.back()->SetDownloadFile(dir + "/" + name, false);
    futures.push_back(promises[i].get_future());
    requests.back()->Send([&p = promises[i]](const Outcome& o) { p.set_value(o); });
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(futures[i].get().result, Result::Success);
    EXPECT_EQ(Read(dir + "/f" + std::to_string(i)), Bytes(1000 + i));
  }
  // The stalled transfer did not hold the others up.
  EXPECT_EQ(slowOutcome.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  slow.Abort();
  EXPECT_TRUE(slowOutcome.get().aborted);
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetched) {
  Write(dir + "/secret", "secret");
  WebRequest request("file://" + dir + "/secret");
  request.SetDownloadFile(dir + "/copy", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::ConnectionError);
  EXPECT_FALSE(fs::exists(dir + "/copy"));
}

TEST_F(WebRequestTest, HttpsIsCheckedAgainstTheGivenAuthority) {
  const auto certs = NetTest::TestCertificates::Make(dir);
  fs::create_directories(dir + "/other");
  const auto foreign = NetTest::TestCertificates::Make(dir + "/other", true);
  LoopbackServer server(certs.certFile, certs.keyFile);
  LoopbackServer impostor(foreign.certFile, foreign.keyFile);
  server.Put("f", "over tls");
  impostor.Put("f", "forged");
  auto get = [&](LoopbackServer& s, const std::string& file) {
    WebRequest request(s.Url("f", "https"));
    request.SetDownloadFile(file, false);
    return Fetch(request);
  };
  // The system's authorities do not know the test authority.
  EXPECT_EQ(get(server, dir + "/system").result, Result::ConnectionError);
  EXPECT_FALSE(fs::exists(dir + "/system"));
  WebRequest::SetCaBundle(certs.caFile);
  const Outcome ok = get(server, dir + "/ok");
  EXPECT_EQ(ok.result, Result::Success) << ok.error;
  EXPECT_EQ(Read(dir + "/ok"), "over tls");
  // A certificate from another authority is refused, and nothing is written.
  const Outcome forged = get(impostor, dir + "/forged");
  EXPECT_EQ(forged.result, Result::ConnectionError);
  EXPECT_FALSE(fs::exists(dir + "/forged"));
  EXPECT_EQ(impostor.Hits("f"), 0);
}

}  // namespace
}  // namespace Engine
