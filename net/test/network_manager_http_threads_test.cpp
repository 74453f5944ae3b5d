// The HTTP helpers against a loopback server: each request form, its failures and reports, the
// DNS cache, ping on loopback and the Lua surface.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "net/DNSCache.h"
#include "net/NetAnalytics.h"
#include "net/NetworkManager.h"
#include "net/NetworkManagerHttpLua.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

// Runs an httplib server on a thread of its own while the test thread drives the manager through
// scheduler frame points. The answers are plain variables without a lock, so the tests count on
// callbacks that run on the test thread, either inside a frame point or within the call itself.
class HttpHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns the content type, the raw body and the parsed fields in one text, split by "|", so a
    // single answer shows how the request was sent.
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string fields;
      for (const auto& [k, v] : req.params) fields += k + ":" + v + ";";
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body + "|" + fields, "text/plain");
    });
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such route", "text/plain");
    });
    server.Post("/auth/checkupdate", [](const httplib::Request&, httplib::Response& res) {
      res.status = 502;
      res.set_content("bad gateway", "text/plain");
    });
    // Sleeps 2.5 s, well past the time-out of 1 that GetTimesOut passes.
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      res.set_content("late", "text/plain");
    });
    server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
    // Binding comes before the thread starts, so the port is known here and Url() can use it
    // without waiting for the listener.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    NetAnalytics::AFTrackPostState = [this](ConnState s, const std::string& url, const std::string&) {
      states.push_back(std::to_string(static_cast<int>(s)) + " " + url.substr(url.find('/', 8)));
    };
    NetAnalytics::AFTrackNetworkError = [this](const std::string& type, const std::string&, const std::string&,
                                               const std::string& status, const std::string& params, const std::string&) {
      errors.push_back(type + " " + status + " " + params);
    };
  }
  void TearDown() override {
    // stop() makes listen_after_bind() return; without it join() would wait forever.
    server.stop();
    thread.join();
    // The hooks are static and capture this fixture, so they must be emptied before it is
    // destroyed.
    NetAnalytics::AFTrackPostState = nullptr;
    NetAnalytics::AFTrackNetworkError = nullptr;
    // The cache is static too; entries left behind would upset the counts of a later test.
    NetworkManager::ClearDNSCache();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  // Runs frames until `done` holds.
  template <class F>
  void Until(F done) {
    // Gives up after 20000 rounds of at least 1 ms each. A failed assertion leaves only this
    // helper, so the calling test still goes on to its own checks.
    for (int i = 0; i < 20000 && !done(); ++i) {
      Engine::TaskScheduler::RunFramePoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done());
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
  NetworkManager manager;
  std::vector<std::string> states, errors;
};

struct Answer {
  int calls = 0;
  std::string error, text;
  // Starts at -1 because 0 is a real answer, the status of a request that never reached a server.
  int64_t status = -1;
};

TEST_F(HttpHelpersTest, PostSendsTheFormFields) {
  Answer a;
  // Covers three odd fields: "a=1=2" arrives as a with value 1, the text after the second "="
  // being dropped; the space in b survives the encoding; "flag" without "=" becomes a field with
  // an empty value.
  manager.Post(Url("/echo"), "a=1=2&b=x y&flag", [&](const std::string& e, const std::string& t) {
    ++a.calls, a.error = e, a.text = t;
  });
  EXPECT_EQ(a.calls, 0);  // returns at once
  Until([&] { return a.calls > 0; });
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.text.substr(0, a.text.find('|')), "application/x-www-form-urlencoded");
  EXPECT_NE(a.text.find("a:1;"), std::string::npos);
  EXPECT_NE(a.text.find("b:x y;"), std::string::npos);
  EXPECT_NE(a.text.find("flag:;"), std::string::npos);
  // A post reports 4 when it starts and 5 when it succeeds; the failing posts further down report
  // 6 instead of 5.
  EXPECT_EQ(states, (std::vector<std::string>{"4 /echo", "5 /echo"}));
}

TEST_F(HttpHelpersTest, PostJsonSendsItsBodyOrNone) {
  for (const std::string& json : {std::string(R"({"k":1})"), std::string()}) {
    Answer a;
    manager.PostJson(Url("/echo"), json, [&](const std::string& e, const std::string& t) { ++a.calls, a.error = e, a.text = t; }, 5);
    Until([&] { return a.calls > 0; });
    EXPECT_EQ(a.error, "");
    // Nothing follows the last "|" because a JSON body is not parsed into form fields. An empty
    // body still carries the JSON content type.
    EXPECT_EQ(a.text, "application/json;charset=utf-8|" + json + "|");
  }
}

TEST_F(HttpHelpersTest, FailuresReachTheCallbackAndTheReports) {
  Answer a;
  manager.PostJsonWithStateCode(Url("/missing"), R"({"x":1})", [&](const std::string& e, const std::string& t, int64_t s) {
    ++a.calls, a.error = e, a.text = t, a.status = s;
  }, 5);
  Until([&] { return a.calls > 0; });
  EXPECT_NE(a.error, "");
  // An HTTP error fills the error text and still hands over the body the server sent with it.
  EXPECT_EQ(a.text, "no such route");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(states, (std::vector<std::string>{"4 /missing", "6 /missing"}));
  EXPECT_TRUE(errors.empty());  // not a route analytics knows

  Answer b;
  // The reports pile up across requests, so the first pair is removed before the next exact
  // comparison.
  states.clear();
  manager.PostJsonWithStateCode(Url("/auth/checkupdate?session=abc"), R"({"uid":"7","token":"s3cret"})",
                                [&](const std::string& e, const std::string&, int64_t s) { ++b.calls, b.error = e, b.status = s; }, 5);
  Until([&] { return b.calls > 0; });
  EXPECT_EQ(b.status, 502);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], R"(check_update_failed 502 {"uid":"7","token":"***"})");  // the token never leaves; the member order is kept
  EXPECT_EQ(states, (std::vector<std::string>{"4 /auth/checkupdate?session=***", "6 /auth/checkupdate?session=***"}));

  Answer c;  // nobody listens: a connection error, status 0
  manager.PostJsonWithStateCode("http://127.0.0.1:1/x", "", [&](const std::string& e, const std::string&, int64_t s) {
    ++c.calls, c.error = e, c.status = s;
  }, 5);
  Until([&] { return c.calls > 0; });
  EXPECT_NE(c.error, "");
  EXPECT_EQ(c.status, 0);
}

TEST_F(HttpHelpersTest, GetTimesOut) {
  Answer a;
  manager.Get(Url("/slow"), [&](const std::string& e, const std::string& t) { ++a.calls, a.error = e, a.text = t; }, 1);
  Until([&] { return a.calls > 0; });
  EXPECT_NE(a.error, "");
  Answer b;
  // A time-out of 0 must not expire at once: the request still gets its answer.
  manager.Get(Url("/hello"), [&](const std::string& e, const std::string& t) { ++b.calls, b.error = e, b.text = t; }, 0);
  Until([&] { return b.calls > 0; });
  EXPECT_EQ(b.error, "");
  EXPECT_EQ(b.text, "hi");
}

TEST_F(HttpHelpersTest, SpeedTestTimesAGetAndIgnoresAnEmptyUrl) {
  int calls = 0;
  std::string text;
  // The callback of an empty URL must never run, so it adds to the same counter as the real
  // request.
  NetworkManager::SpeedTest("", [&](const std::string&, const std::string&, int32_t) { ++calls; });
  NetworkManager::SpeedTest(Url("/hello"), [&](const std::string& e, const std::string& t, int32_t ms) {
    ++calls, text = t;
    EXPECT_EQ(e, "");
    EXPECT_GE(ms, 0);
  });
  Until([&] { return calls > 0; });
  // Further frame points give a stray callback the chance to show up; without them a count of 1
  // would prove little.
  for (int i = 0; i < 50; ++i) Engine::TaskScheduler::RunFramePoint();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text, "hi");
}

TEST_F(HttpHelpersTest, DnsAnswersFromTheCacheWithinTheCall) {
  Answer a;
  NetworkManager::DNSParseAddressAsync("localhost", [&](const std::string& e, const std::string& t) { ++a.calls, a.error = e, a.text = t; });
  Until([&] { return a.calls > 0; });
  EXPECT_EQ(a.error, "");
  ASSERT_FALSE(a.text.empty());
  EXPECT_EQ(a.text.back(), '\n');
  EXPECT_EQ(NetworkManager::GetDNSCacheCount(), 1);
  Answer b;
  NetworkManager::DNSParseAddressAsync("localhost", [&](const std::string& e, const std::string& t) { ++b.calls, b.error = e, b.text = t; });
  // There is no Until here: a cached answer has to arrive before the call returns.
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(b.text, a.text);
  Answer c;
  // The top-level name "invalid" is reserved and never resolves, so this fails on any network that
  // keeps to the standard.
  NetworkManager::DNSParseAddressAsync("no-such-host.invalid", [&](const std::string& e, const std::string& t) { ++c.calls, c.error = e, c.text = t; });
  Until([&] { return c.calls > 0; });
  EXPECT_NE(c.error, "");
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(NetworkManager::GetDNSCacheCount(), 1);  // failures are not cached
  DNSCache::Store("nothing.example", "");
  EXPECT_EQ(NetworkManager::GetDNSCacheCount(), 1);  // nor empty answers
  EXPECT_EQ(DNSCache::Find("nothing.example"), std::nullopt);
  NetworkManager::ClearDNSCache();
  EXPECT_EQ(NetworkManager::GetDNSCacheCount(), 0);
}

TEST_F(HttpHelpersTest, PingReachesLoopbackOrSaysWhy) {
  Answer a;
  // Starts at -1 so that the 0 expected on failure can only come from the callback.
  int32_t ms = -1;
  NetworkManager::PingAddressAsync("127.0.0.1", [&](const std::string& e, const std::string& t, int32_t v) {
    ++a.calls, a.error = e, a.text = t, ms = v;
  });
  Until([&] { return a.calls > 0; });
  if (a.error.empty()) {
    EXPECT_EQ(a.text, "127.0.0.1");
    EXPECT_GE(ms, 0);
  } else {
    EXPECT_NE(a.error.find("ICMP"), std::string::npos) << a.error;  // a sandbox without ICMP
    EXPECT_EQ(ms, 0);
  }
  Answer b;
  NetworkManager::PingAddressAsync("no-such-host.invalid", [&](const std::string& e, const std::string& t, int32_t) {
    ++b.calls, b.error = e, b.text = t;
  });
  Until([&] { return b.calls > 0; });
  EXPECT_NE(b.error, "");
  EXPECT_EQ(b.text, "");
}

// Keys are matched in nested JSON and whatever their case ("Token"), in queries, fragments and
// bare form text, and the user part before "@" goes as a whole. Other fields such as uid and name
// stay, as does text without any key.
TEST_F(HttpHelpersTest, MaskCredentials) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {R"({"password":"p","name":"n","inner":{"Token":"t"}})", R"({"password":"***","name":"n","inner":{"Token":"***"}})"},
      {"https://u:pw@g/x?api_key=k#ticket=t", "https://***@g/x?api_key=***#ticket=***"},
      {"uid=1&session_key=abc", "uid=1&session_key=***"},
      {"http://g/auth/loginbyhalvorn?access_token=x&uid=2", "http://g/auth/loginbyhalvorn?access_token=***&uid=2"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkManager::MaskCredentials(c.in), c.out) << c.in;
}

TEST_F(HttpHelpersTest, LuaSurface) {
  auto cls = Lua::Class<NetworkManager>("Halvorn.NetworkManager");
  RegisterNetworkManagerHttpLua(cls);
  // Scripts reach the manager through Instance, so that is pointed at the fixture's manager, which
  // was built directly and not as a component of a GameObject.
  cls.StaticProperty("Instance", [this] { return &manager; });
  // The class outlives the test: give "Instance" back its own reading, or a later test would
  // read this fixture's manager after it is gone.
  struct Restore {
    Lua::Class<NetworkManager>& cls;
    ~Restore() {
      cls.StaticProperty("Instance", [] { return NetworkManager::Instance.Get(); },
                         [](NetworkManager* m) { NetworkManager::Instance = m; });
    }
  } restore{cls};
  // Declared after `restore`, so the Lua state is destroyed first, while Instance still reads a
  // living manager.
  Lua::State lua;
  lua.DoString(R"(
    local nm = Halvorn.NetworkManager
    result = {}
    nm.Instance:Post(")" + Url("/echo") + R"(", "a=1", function(err, text) result.post = err .. "|" .. text end)
    nm.Instance:PostJsonWithStateCode(")" + Url("/missing") + R"(", "", function(err, text, code) result.code = code end, 5)
    nm.SpeedTest(nil, nil)
    result.bad = not pcall(function() nm.Instance:Get("http://x", nil) end)
  )");
  // Both requests run at the same time and may finish in either order, so the wait covers both
  // results.
  Until([&] { return lua.DoString("return result.post ~= nil and result.code ~= nil")[0] == Lua::Value(true); });
  auto r = lua.DoString("return result.code, result.bad");
  EXPECT_EQ(r[0], Lua::Value(404));
  // A nil callback is an error for Get, caught here by pcall, whereas SpeedTest with two nils has
  // to return quietly or the script would have stopped before this value was set.
  EXPECT_EQ(r[1], Lua::Value(true));
}

}  // namespace
}  // namespace Halvorn
