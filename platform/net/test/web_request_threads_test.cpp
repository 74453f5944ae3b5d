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

// Gives the running test an empty folder named after its suite and test, so tests don't share
// files and leftovers of an earlier run can't satisfy a check. It can be called only while a test
// runs, because current_test_info is null otherwise.
std::string Folder() {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  // A variable that is unset and one that is set but empty both fall back to gtest's temporary
  // directory.
  fs::path base = env && *env ? env : ::testing::TempDir();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = base / "net" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// A file that can't be opened reads as an empty string, just like an empty file, so tests that
// care about absence ask fs::exists instead.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on disk before the next line sends a request.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The same n gives the same text, and a shorter result is a prefix of a longer one. The i / 13
// term stretches the repeat from 26 bytes to 169: index 0 gives 'a', index 13 gives (91 + 1) % 26
// = 14, 'o'. The offsets used here, such as 1000, are no multiple of 169, so a part written at the
// wrong place shows up in a comparison.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

// Sends and waits for the completion, which runs on the worker thread.
Outcome Fetch(WebRequest& request) {
  std::promise<Outcome> done;
  auto outcome = done.get_future();
  // The promise lives on this stack frame and is captured by reference, which holds because get()
  // blocks until the completion has set it. There is no time limit here, so a completion that
  // never comes hangs the test.
  request.Send([&done](const Outcome& o) { done.set_value(o); });
  return outcome.get();
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = Folder(); }
  // The bundle is static and outlives a test; without this reset, later tests would be checked
  // against the authority of an earlier one.
  void TearDown() override { WebRequest::SetCaBundle(""); }
  std::string dir;
};

TEST_F(WebRequestTest, AGetWritesTheBodyToTheFileAndSendsItsHeaders) {
  LoopbackServer server;
  // More than the 16 KiB curl passes to a write callback at once by default, so the file has to be
  // put together from several chunks.
  const std::string body = Bytes(70000);
  server.Put("files/a.bin", body);
  WebRequest request(server.Url("files/a.bin"));
  request.SetRequestHeader("X-Halvorn", "yes");
  // Nothing has created "sub", so the transfer has to make the missing parent folder itself.
  request.SetDownloadFile(dir + "/sub/a.bin", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::Success) << o.error;
  EXPECT_EQ(o.responseCode, 200);
  EXPECT_EQ(o.bytesWritten, body.size());
  EXPECT_EQ(Read(dir + "/sub/a.bin"), body);
  EXPECT_EQ(server.LastHeaders("files/a.bin").find("X-Halvorn")->second, "yes");
  // A request stays spent even after it has ended; another fetch needs a new object.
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
    // A new server each round keeps the recorded Range headers to this case's request alone.
    LoopbackServer server;
    server.Put("f", body);
    if (c.ignoreRange) server.SetFaults("f", LoopbackServer::Faults::IgnoreRange());
    const std::string file = dir + "/f";
    Write(file, body.substr(0, 1000));
    WebRequest request(server.Url("f"));
    request.SetRange(1000);
    request.SetDownloadFile(file, c.append);
    const Outcome o = Fetch(request);
    EXPECT_EQ(o.result, Result::Success) << c.what;
    EXPECT_EQ(o.responseCode, c.code) << c.what;
    // With append, the 206 adds 4000 bytes to the 1000 on disk, giving all 5000. A 200 replaces
    // the file even though append is set; adding it would give 6000 bytes. Without append, the 206
    // replaces the file, leaving only the 4000 byte tail.
    const std::string expected = c.append || c.ignoreRange ? body : body.substr(1000);
    EXPECT_EQ(Read(file), expected) << c.what;
    // Comparing the whole list also proves that exactly one request was made, with no silent
    // retry.
    EXPECT_EQ(server.Ranges("f"), std::vector<std::string>{"bytes=1000-"}) << c.what;
  }
}

TEST_F(WebRequestTest, ErrorAnswersLeaveTheFileAlone) {
  LoopbackServer server;
  server.Put("f", Bytes(100));
  const std::string file = dir + "/f";
  for (int status : {404, 416, 500}) {
    // Written anew for each status, so every round starts from the same content. Append is on, so
    // an accepted error page would show up as extra text.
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
  // Not even an empty file may be left behind by an answer that was turned down.
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(WebRequestTest, ACutTransferFailsAndKeepsWhatArrived) {
  LoopbackServer server;
  const std::string body = Bytes(4000);
  server.Put("f", body);
  // The server sends 300 of the 4000 bytes and closes without the final chunk. That missing end is
  // how the client can tell a cut from a complete body, as a chunked answer announces no length.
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
  // The stalled handler waits until the server stops, so only the time-out can end this transfer.
  // The flag timedOut is what tells it from a cut connection, which has the same result.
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
  // Sent by hand, since Fetch would block before Abort could be called.
  request.Send([&done](const Outcome& o) { done.set_value(o); });
  while (server.Hits("slow") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::thread([&request] { request.Abort(); }).join();
  const Outcome o = outcome.get();
  EXPECT_TRUE(o.aborted);
  EXPECT_EQ(o.result, Result::ConnectionError);

  WebRequest never(server.Url("never"));
  // An Abort before Send is remembered: the completion still runs, reporting the abort, and no
  // request reaches the server.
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
  // Started before the others, so a worker that handled one transfer at a time would be stuck
  // here.
  slow.Send([&slowDone](const Outcome& o) { slowDone.set_value(o); });
  std::vector<std::unique_ptr<WebRequest>> requests;
  // Sized once and never grown, because the completions keep references to its elements and a
  // reallocation would leave them dangling.
  std::vector<std::promise<Outcome>> promises(8);
  std::vector<std::future<Outcome>> futures;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i);
    // Each body has its own length, 1000 to 1007 bytes, so answers swapped between transfers would
    // be noticed.
    server.Put(name, Bytes(1000 + i));
    requests.push_back(std::make_unique<WebRequest>(server.Url(name)));
    requests.back()->SetDownloadFile(dir + "/" + name, false);
    futures.push_back(promises[i].get_future());
    // The init capture binds to this round's promise itself, not to the loop variable, which has
    // moved on by the time the completion runs.
    requests.back()->Send([&p = promises[i]](const Outcome& o) { p.set_value(o); });
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(futures[i].get().result, Result::Success);
    EXPECT_EQ(Read(dir + "/f" + std::to_string(i)), Bytes(1000 + i));
  }
  // The stalled transfer did not hold the others up.
  EXPECT_EQ(slowOutcome.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Without this the get() below would never return: the server lets go of a stalled request only
  // when it is destroyed, after this test's body.
  slow.Abort();
  EXPECT_TRUE(slowOutcome.get().aborted);
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetched) {
  // The file exists and is readable, so the failure must come from the scheme and not from a
  // missing source.
  Write(dir + "/secret", "secret");
  WebRequest request("file://" + dir + "/secret");
  request.SetDownloadFile(dir + "/copy", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::ConnectionError);
  EXPECT_FALSE(fs::exists(dir + "/copy"));
}

TEST_F(WebRequestTest, HttpsIsCheckedAgainstTheGivenAuthority) {
  const auto certs = NetTest::TestCertificates::Make(dir);
  // Make uses fixed file names, so a second set in the same folder would overwrite the first.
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
  // Set only after the first fetch, which had to fail against the system's authorities. It applies
  // from the next Send on, with the server unchanged.
  WebRequest::SetCaBundle(certs.caFile);
  const Outcome ok = get(server, dir + "/ok");
  EXPECT_EQ(ok.result, Result::Success) << ok.error;
  EXPECT_EQ(Read(dir + "/ok"), "over tls");
  // A certificate from another authority is refused, and nothing is written.
  const Outcome forged = get(impostor, dir + "/forged");
  EXPECT_EQ(forged.result, Result::ConnectionError);
  EXPECT_TRUE(forged.certificateError) << forged.error;
  EXPECT_FALSE(forged.timedOut);
  EXPECT_FALSE(fs::exists(dir + "/forged"));
  // The handshake fails before any HTTP request is sent, so the handler never counts a hit.
  EXPECT_EQ(impostor.Hits("f"), 0);
}

TEST_F(WebRequestTest, DownloadsTakeOnlyA200OrA206AtTheOffsetAskedFor) {
  const std::string body = Bytes(5000);
  struct Case {
    const char* what;
    LoopbackServer::Faults faults;
    long code;
  } cases[] = {
      {"no content", LoopbackServer::Faults::Status(204), 204},
      {"not modified", LoopbackServer::Faults::Status(304), 304},
      {"a redirect without a location", LoopbackServer::Faults::Status(302), 302},
      {"a range from elsewhere", LoopbackServer::Faults::RangeFrom(200), 206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    server.Put("f", body);
    server.SetFaults("f", c.faults);
    const std::string file = dir + "/f";
    // The file holds exactly the 1000 bytes the range skips, so the answer alone can be the reason
    // for the failure.
    Write(file, body.substr(0, 1000));
    WebRequest toFile(server.Url("f"));
    toFile.SetRange(1000);
    toFile.SetDownloadFile(file, true);
    const Outcome o = Fetch(toFile);
    EXPECT_EQ(o.result, Result::ProtocolError);
    EXPECT_EQ(o.responseCode, c.code);
    EXPECT_FALSE(o.error.empty());
    EXPECT_EQ(Read(file), body.substr(0, 1000));

    // The same answers must be turned down for a sink too, before it sees a single byte.
    WebRequest toSink(server.Url("f"));
    toSink.SetRange(1000);
    // Written on the worker thread and read here without a lock; waiting on the future in Fetch
    // orders the two.
    size_t handed = 0;
    toSink.SetBodySink([&](long, int64_t, const char*, size_t size) {
      handed += size;
      return true;
    });
    EXPECT_EQ(Fetch(toSink).result, Result::ProtocolError);
    EXPECT_EQ(handed, 0u);
  }
}

TEST_F(WebRequestTest, TheSizeBoundEndsAnEndlessBody) {
  LoopbackServer server;
  // The body comes in 65536 byte blocks with no announced length, so the bound can only be
  // enforced by counting: three blocks make 196608, and the fourth passes 200000.
  server.SetFaults("f", LoopbackServer::Faults::Endless());
  WebRequest request(server.Url("f"));
  request.SetMaxBytes(200000);
  request.SetDownloadFile(dir + "/f", false);
  const Outcome o = Fetch(request);
  EXPECT_EQ(o.result, Result::DataProcessingError);
  EXPECT_TRUE(o.tooLong);
  EXPECT_LE(fs::file_size(dir + "/f"), 200000u);

  // The bytes before a resumed range count against the bound.
  server.Put("g", Bytes(3000));
  Write(dir + "/g", Bytes(3000).substr(0, 1000));
  WebRequest resumed(server.Url("g"));
  resumed.SetRange(1000);
  // The 2000 bytes still to come would fit alone; with the 1000 before the range they make 3000,
  // over the bound.
  resumed.SetMaxBytes(2500);
  resumed.SetDownloadFile(dir + "/g", true);
  EXPECT_TRUE(Fetch(resumed).tooLong);
  EXPECT_LE(fs::file_size(dir + "/g"), 2500u);
  WebRequest exact(server.Url("g"));
  // A body of exactly the bound is allowed. Append is off, so whatever the resumed transfer left
  // is replaced.
  exact.SetMaxBytes(3000);
  exact.SetDownloadFile(dir + "/g", false);
  EXPECT_EQ(Fetch(exact).result, Result::Success);
  EXPECT_EQ(Read(dir + "/g"), Bytes(3000));
}

TEST_F(WebRequestTest, ALinkAtTheDownloadFileIsNeverFollowed) {
  LoopbackServer server;
  server.Put("f", Bytes(2000));
  Write(dir + "/outside", "keep");
  fs::create_directories(dir + "/doc");
  fs::create_symlink(dir + "/outside", dir + "/doc/f.tmp");
  for (bool append : {false, true}) {
    WebRequest request(server.Url("f"));
    request.SetDownloadFile(dir + "/doc/f.tmp", append);
    const Outcome o = Fetch(request);
    // The server's answer is fine and the local file is at fault, hence this result and not a
    // connection or protocol error.
    EXPECT_EQ(o.result, Result::DataProcessingError) << append;
    EXPECT_EQ(Read(dir + "/outside"), "keep");
    // The link must also survive, which rules out replacing it with a regular file.
    EXPECT_TRUE(fs::is_symlink(dir + "/doc/f.tmp"));
  }
}

TEST_F(WebRequestTest, HttpsNeverRedirectsDownToHttp) {
  const auto certs = NetTest::TestCertificates::Make(dir);
  WebRequest::SetCaBundle(certs.caFile);
  LoopbackServer plain;
  plain.Put("f", "in the clear");
  LoopbackServer secure(certs.certFile, certs.keyFile);
  secure.Put("f", "secure");
  // Neither "down" nor "along" is a stored file; the server answers a redirect fault before it
  // looks at whether the file was found.
  secure.SetFaults("down", LoopbackServer::Faults::RedirectTo(plain.Url("f")));
  secure.SetFaults("along", LoopbackServer::Faults::RedirectTo(secure.Url("f", "https")));
  WebRequest down(secure.Url("down", "https"));
  down.SetDownloadFile(dir + "/down", false);
  const Outcome refused = Fetch(down);
  EXPECT_EQ(refused.result, Result::ConnectionError);
  // The refusal comes before anything is sent in the clear, not after the plain answer arrives.
  EXPECT_EQ(plain.Hits("f"), 0);
  EXPECT_FALSE(fs::exists(dir + "/down"));
  WebRequest along(secure.Url("along", "https"));
  along.SetDownloadFile(dir + "/along", false);
  // A redirect that stays on https works, so the refusal above is due to the change of scheme and
  // not to redirects as such.
  EXPECT_EQ(Fetch(along).result, Result::Success);
  EXPECT_EQ(Read(dir + "/along"), "secure");
  // Plain http may still be redirected to either.
  plain.SetFaults("up", LoopbackServer::Faults::RedirectTo(plain.Url("f")));
  // Comes after the check that the plain server saw no hit for "f", since this fetch raises that
  // count.
  WebRequest up(plain.Url("up"));
  up.SetDownloadFile(dir + "/up", false);
  EXPECT_EQ(Fetch(up).result, Result::Success);
}

}  // namespace
}  // namespace Engine
