// The network manager and its socket client against the game-server stand-in on loopback: what
// reaches Lua's "Net/Network" handlers, in which order, and what goes to the analytics hooks.
#include "core/Log.h"
#include "net/NetworkManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "luaenv/LuaModule.h"
#include "net/NetAnalytics.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "tools/devserver/GameServer.h"

namespace Halvorn {
namespace {

using DevServer::GameServer;

// Each handler appends a line to `calls`; OnSocket raises for the message name "boom".
constexpr const char* kModule = R"(
calls = {}
local M = {}
local function add(self, line)
  if self ~= package.loaded["Net/Network"] then line = "wrong self: " .. line end
  calls[#calls + 1] = line
end
function M.OnConnect(self) add(self, "connect") end
function M.OnDisconnect(self) add(self, "disconnect") end
function M.OnSocket(self, packet, name, req, body)
  if name == "boom" then error("handler failed on purpose") end
  add(self, string.format("%s p%d r%d %s", name, packet, req, #body > 40 and ("#" .. #body) or body))
end
package.loaded["Net/Network"] = M
)";

// Joins three observers around one manager: the `calls` list kept by the Lua handlers, `reports`
// filled by the analytics hooks, and the captured log. Sockets work in real time, but the events
// reach Lua only when a test steps the frame driver, so each test decides when handlers may run.
class NetworkManagerTest : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp creates a Lua state, so the bindings exist by the time any
  // script uses them.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterNetworkManagerLua();
  }

  void SetUp() override {
    // The Lua table, both event queues and NoEncrypt are static and outlive a test, so everything
    // is put back here before a new state and component are made.
    Engine::FrameDriver::Reset();
    LuaModule::ResetForTests();
    NetworkManager::DisposeLuaTable();
    NetworkManager::CleanNetEvents();
    NetworkManager::NoEncrypt = true;
    lua = LuaModule::Instance()._luaEnv;
    // The module has to be in package.loaded before the first connect, because ConnectServer is
    // what binds its table.
    lua->DoString(kModule);
    // The message is appended without a separator; it is expected to be empty, and any text in it
    // would break the exact comparisons.
    NetAnalytics::AFTrackSocketState = [this](ConnState s, const std::string& host, int32_t port, const std::string& msg) {
      reports.push_back("state " + std::to_string(static_cast<int>(s)) + " " + host + ":" + std::to_string(port) + msg);
    };
    NetAnalytics::AFTrackSocketError = [this](const std::string& type, const std::string& name, const std::string& detail,
                                              const std::string& serverId) {
      reports.push_back("error " + type + " " + name + " " + detail + serverId);
    };
    // The component comes last, when the handlers and hooks it will reach are in place.
    go = Engine::GameObject::Create("NetworkManager");
    net = go->AddComponent<NetworkManager>().Get();
  }

  void TearDown() override {
    Engine::FrameDriver::Reset();  // destroys the component, which closes its socket
    // The hooks capture this fixture and must not outlive it.
    NetAnalytics::AFTrackSocketState = nullptr;
    NetAnalytics::AFTrackSocketError = nullptr;
    NetworkManager::DisposeLuaTable();
    NetworkManager::CleanNetEvents();
    LuaModule::ResetForTests();
  }

  std::vector<std::string> Calls() {
    // The handlers look up the global `calls` each time they run, so a test can start afresh with
    // "calls = {}" and this reads the new list.
    return lua->DoString("return calls")[0].As<std::vector<std::string>>();
  }

  // Runs frames until `done` holds; false after 10 s of real time.
  bool FramesUntil(const std::function<bool()>& done) {
    // The limit is measured in real time because the sockets are real, while each step moves game
    // time by 0.02 s. The condition is tested before the clock, so one that already holds costs no
    // frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      driver.Step(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool CallsReach(size_t n) {
    // Holds for more than n lines as well, so tests compare the whole list afterwards to notice
    // calls that should not have come.
    return FramesUntil([&] { return Calls().size() >= n; });
  }
  // A few more frames, for what should not happen.
  void Settle() {
    // Twenty frames with 2 ms pauses, at least 40 ms in all, for late socket events to arrive and
    // be handed over.
    for (int i = 0; i < 20; ++i) {
      driver.Step(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void ConnectTo(GameServer& s) {
    net->ConnectServer("127.0.0.1", s.Port());
    // Needs an empty `calls`: with an old line in it the wait would end at once and the check
    // below would read that old line. Tests that connect again clear the list first.
    ASSERT_TRUE(CallsReach(1));
    ASSERT_EQ(Calls()[0], "connect");
  }

  Engine::FrameDriver driver;
  Engine::LogCapture log;
  // Shared ownership keeps the state alive after TearDown has reset LuaModule, until the fixture
  // itself goes.
  std::shared_ptr<Lua::State> lua;
  std::vector<std::string> reports;
  Engine::Ref<Engine::GameObject> go;
  // Not owned: it points to the component on `go` and is dead once TearDown resets the frame
  // driver.
  NetworkManager* net = nullptr;
};

// A port on which nothing listens: one that was just free.
uint16_t RefusedPort() {
  asio::io_context io;
  // Port 0 lets the system choose. The acceptor closes when the function returns, which leaves the
  // port without a listener.
  asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

TEST_F(NetworkManagerTest, ConnectsSendsAndReceivesWithConnectionEventFirst) {
  GameServer server;
  net->ConnectServer("127.0.0.1", server.Port());
  EXPECT_TRUE(NetworkManager::HasLuaTable());
  net->SendMessage("dropped", "echo", 1);  // not connected yet: dropped with a warning
  ASSERT_TRUE(CallsReach(1));
  EXPECT_TRUE(net->IsConnected());
  net->SendMessage("hi", "echo", 7);
  net->SendMessage("there", "echo", 8);
  ASSERT_TRUE(CallsReach(3));
  // The p number is the server's packet count and the r number the request id that was sent, so
  // the dropped message leaves no gap in either.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "echo p1 r7 hi", "echo p2 r8 there"}));
  EXPECT_EQ(server.Received(), (std::vector<std::string>{"echo", "echo"}));
  EXPECT_EQ(log.Count("WriteMessage failed, workSocket is disconnected!", Engine::LogType::Warning), 1);
  const std::string target = "127.0.0.1:" + std::to_string(server.Port());
  // State 0 marks the start of a connect and 1 its success; the tests below expect 2 for a failed
  // connect and 3 for a lost connection.
  EXPECT_EQ(reports, (std::vector<std::string>{"state 0 " + target, "state 1 " + target}));
}

// The message name selects the shape of the server's reply. All cases share one connection, so
// packet and request numbers rise together from 1 to 7, and bytes left over from one reply would
// spoil the next.
TEST_F(NetworkManagerTest, ScriptedReplyShapesArriveWhole) {
  struct Case {
    const char* name;
    std::string body;
    bool noEncrypt;
    std::vector<std::string> calls;
  };
  // For "big" the body is the size of the reply. The Lua module writes bodies above 40 bytes as
  // "#" and their length, so 3000000 appears as "#3000000".
  const Case cases[] = {
      {"three", "v", true, {"three.1 p1 r1 v1", "three.2 p1 r1 v2", "three.3 p1 r1 v3"}},
      {"gzip", "packed", true, {"gzip p2 r2 packed"}},
      {"transform", "hidden", false, {"transform p3 r3 hidden"}},
      {"transform.gzip", "both", false, {"transform.gzip p4 r4 both"}},
      {"big", "20000", true, {"big p5 r5 #20000"}},
      {"big", "3000000", true, {"big p6 r6 #3000000"}},
      {"split", "byte by byte", true, {"split p7 r7 byte by byte"}},
  };
  GameServer server;
  ConnectTo(server);
  int req = 0;
  for (const Case& c : cases) {
    // Switching while connected works because all replies of the previous case have been counted,
    // so none of them is still waiting to be decoded under the new setting.
    NetworkManager::NoEncrypt = c.noEncrypt;
    const size_t before = Calls().size();
    net->SendMessage(c.body, c.name, ++req);
    ASSERT_TRUE(CallsReach(before + c.calls.size())) << c.name;
    std::vector<std::string> calls = Calls();
    // The list keeps growing, so only the lines from `before` on belong to this case.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()), c.calls) << c.name;
  }
  EXPECT_TRUE(net->IsConnected());
}

TEST_F(NetworkManagerTest, FailedConnectsEndInConnectFailed) {
  struct Case {
    std::string host;
    uint16_t port;
  };
  // One connect is refused by the system, the other stops earlier, at a name that does not
  // resolve. Lua hears the same "disconnect" for both.
  const Case cases[] = {{"127.0.0.1", RefusedPort()}, {"nothing.invalid", 4000}};
  for (const Case& c : cases) {
    lua->DoString("calls = {}");
    reports.clear();
    // Clearing the log in each round is what lets the count after the loop speak for the last case
    // alone.
    log.Clear();
    net->ConnectServer(c.host, c.port);
    ASSERT_TRUE(CallsReach(1)) << c.host;
    // One disconnect has arrived; these frames would show a second one for the same failure.
    Settle();
    const std::string target = c.host + ":" + std::to_string(c.port);
    EXPECT_EQ(Calls(), std::vector<std::string>{"disconnect"}) << c.host;
    EXPECT_EQ(reports, (std::vector<std::string>{"state 0 " + target, "state 2 " + target,
                                                 "error connect_game_failed " + target + " socketClient.ConnectServer failed."}))
        << c.host;
    EXPECT_FALSE(net->IsConnected());
  }
  EXPECT_EQ(log.Count("ConnectServer Err: ", Engine::LogType::Warning), 1);  // the name that does not resolve
}

// A listener that never accepts, its queue filled: the system drops further handshakes, so a
// connect to it stays pending until its time-out.
class SilentListener {
 public:
  SilentListener() : silent(io) {
    silent.open(asio::ip::tcp::v4());
    silent.bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // Asks for the shortest queue, so that a few connections are enough to fill it.
    silent.listen(0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 8; ++i) {
      // Non-blocking, because a connect beyond the full queue stays pending and would otherwise
      // hang the constructor.
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);  // in progress or done
      fillers.push_back(fd);
    }
  }
  ~SilentListener() {
    // The fillers are bare descriptors that nothing else closes; they stay open until here so that
    // the queue remains full.
    for (int fd : fillers) ::close(fd);
  }
  uint16_t Port() const { return silent.local_endpoint().port(); }

 private:
  // Declared before the acceptor, which is built on it and must be destroyed first.
  asio::io_context io;
  asio::ip::tcp::acceptor silent;
  std::vector<int> fillers;
};

TEST_F(NetworkManagerTest, AConnectNobodyAnswersTimesOut) {
  SilentListener silent;
  const auto start = std::chrono::steady_clock::now();
  net->ConnectServer("127.0.0.1", silent.Port());
  ASSERT_TRUE(CallsReach(1));
  // Allows 100 ms of slack for timers, but an attempt that ends sooner was not ended by the
  // time-out. The upper limit is the 10 s after which CallsReach gives up.
  EXPECT_GE(std::chrono::steady_clock::now() - start, SocketClient::kConnectTimeout - std::chrono::milliseconds(100));
  EXPECT_EQ(Calls(), std::vector<std::string>{"disconnect"});
  EXPECT_EQ(log.Count("ConnectCallback Err: connect timed out", Engine::LogType::Warning), 1);
}

// "Tap to reconnect" while a connect hangs: Close ends the attempt, so Lua hears the disconnect
// at once, and a connect made right after it runs; the ended attempt is never heard of again.
TEST_F(NetworkManagerTest, CloseEndsAPendingConnectAndTheNextConnectRuns) {
  SilentListener silent;
  GameServer good;
  // Steps frames for a stretch of real time. It rests on FramesUntil, so spans must stay below 10
  // s; one that is zero or negative returns without a frame.
  const auto FramesFor = [&](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    FramesUntil([&] { return std::chrono::steady_clock::now() >= end; });
  };
  // Close alone.
  net->ConnectServer("127.0.0.1", silent.Port());
  // Gives the attempt time to get under way, so that Close meets a connect that is pending in the
  // system and not one still waiting to begin.
  FramesFor(std::chrono::milliseconds(200));
  const auto closed = std::chrono::steady_clock::now();
  net->Close();
  ASSERT_TRUE(CallsReach(1));
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
  EXPECT_EQ(Calls(), std::vector<std::string>{"disconnect"});
  // The ended attempt must not count as running any more, since a connect made while another one
  // runs is ignored.
  EXPECT_FALSE(net->socketClient().tryConnecting);

  // Close, then a connect to a good server in the same call.
  lua->DoString("calls = {}");
  // Taken before the first attempt so that the later wait can be cut to what is left: after 300
  // ms, the time-out plus 500 ms shrinks to the time-out plus 200 ms.
  const auto started = std::chrono::steady_clock::now();
  net->ConnectServer("127.0.0.1", silent.Port());
  FramesFor(std::chrono::milliseconds(200));
  lua->DoString(R"(
    local N = Halvorn.NetworkManager.Instance
    N:Close()
    N:ConnectServer("127.0.0.1", )" + std::to_string(good.Port()) + R"()
  )");
  ASSERT_TRUE(CallsReach(1));
  // Both calls ran in one script with no frame in between, and the ended attempt leaves no
  // "disconnect" in front of the new "connect".
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});
  // The client's connect ends with the handshake, maybe before the server's thread accepts it.
  ASSERT_TRUE(FramesUntil([&] { return good.Accepted() >= 1; }));
  EXPECT_EQ(good.Accepted(), 1);
  EXPECT_EQ(net->socketClient().serverPort, good.Port());
  // Past the first attempt's time-out: nothing of it reaches Lua, the good connection stays.
  FramesFor(std::chrono::duration_cast<std::chrono::milliseconds>(SocketClient::kConnectTimeout + std::chrono::milliseconds(500) -
                                                                  (std::chrono::steady_clock::now() - started)));
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});
  EXPECT_TRUE(net->IsConnected());
  net->SendMessage("still", "echo", 4);
  ASSERT_TRUE(CallsReach(2));
  // Packet number 1 shows that this is the first reply on the good connection.
  EXPECT_EQ(Calls()[1], "echo p1 r4 still");
}

TEST_F(NetworkManagerTest, ServerClosingPostsOneDisconnect) {
  GameServer server;
  ConnectTo(server);
  net->SendMessage("", "close", 1);
  ASSERT_TRUE(CallsReach(2));
  // A read of 0 bytes is how TCP tells that the peer has closed in an orderly way.
  EXPECT_EQ(log.Count("ReceiveCallback failed, bytesRead = 0", Engine::LogType::Error), 1);
  // Sending on the closed connection is dropped with a warning and posts nothing more.
  net->SendMessage("", "echo", 2);
  Settle();
  // The ended read and the failed send both meet the closed connection, yet Lua hears of it once.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "disconnect"}));
  EXPECT_EQ(log.Count("WriteMessage failed, workSocket is disconnected!", Engine::LogType::Warning), 1);
  const std::string target = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(reports.back(), "error socket_failed " + target + " socketClient Disconnected.");
  // The state change is reported first and the error right after it, which makes them the last two
  // entries.
  EXPECT_EQ(reports[reports.size() - 2], "state 3 " + target);
}

TEST_F(NetworkManagerTest, ServerThatClosesOnAcceptAndMalformedFramesDisconnect) {
  GameServer server;
  server.SetCloseOnAccept(true);
  // The system completes the handshake before the server closes, so Lua still gets "connect" ahead
  // of "disconnect".
  net->ConnectServer("127.0.0.1", server.Port());
  ASSERT_TRUE(CallsReach(2));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "disconnect"}));

  server.SetCloseOnAccept(false);
  lua->DoString("calls = {}");
  ConnectTo(server);
  net->SendMessage("before", "echo", 1);
  ASSERT_TRUE(CallsReach(2));
  net->SendMessage("", "malformed", 2);
  // This may be sent before the bad frame is noticed. Either way no reply to it may reach Lua,
  // because the client gives up the connection at the malformed frame.
  net->SendMessage("after", "echo", 3);
  ASSERT_TRUE(CallsReach(3));
  Settle();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "echo p1 r1 before", "disconnect"}));
  EXPECT_EQ(log.Count("ReceiveCallback Err: record of", Engine::LogType::Error), 1);
}

TEST_F(NetworkManagerTest, ReconnectNeverHearsFromTheOldConnection) {
  GameServer server;
  ConnectTo(server);
  // The reply to this trickles in byte by byte while the old connection is replaced.
  net->SendMessage(std::string(300, 'x'), "split", 1);
  // Called with no frame in between, while the long reply is still on its way. Lua gets a second
  // "connect" and no "disconnect" for the connection it replaced.
  net->ReConnect();
  ASSERT_TRUE(CallsReach(2));
  net->SendMessage("new", "echo", 2);
  ASSERT_TRUE(CallsReach(3));
  Settle();
  // The new message is packet 1 because the server numbers packets afresh for each connection; a
  // piece of the old reply would appear as a "split" line.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "connect", "echo p1 r2 new"}));
  EXPECT_EQ(server.Accepted(), 2);
  EXPECT_TRUE(net->IsConnected());
}

TEST_F(NetworkManagerTest, ASecondConnectWhileOneRunsIsIgnored) {
  GameServer first, second;
  net->ConnectServer("127.0.0.1", first.Port());
  net->ConnectServer("127.0.0.1", second.Port());  // the first has not even been resolved yet
  // Checked at once: the second call must not even overwrite the target of the attempt that is
  // running.
  EXPECT_EQ(net->socketClient().serverPort, first.Port());
  ASSERT_TRUE(CallsReach(1));
  // The client can be connected before the server's thread has accepted, so the count is waited
  // for and not read straight away.
  ASSERT_TRUE(FramesUntil([&] { return first.Accepted() == 1; }));
  Settle();
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});
  EXPECT_EQ(second.Accepted(), 0);
}

TEST_F(NetworkManagerTest, CloseWithAndWithoutTheEvent) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  GameServer server;
  ConnectTo(server);
  // With false the socket closes but no event is posted, so Lua is told nothing.
  net->socketClient().Close(false);
  Settle();
  EXPECT_FALSE(net->IsConnected());
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});

  // A closed client still remembers its host and port, so it can reconnect without being given
  // them again.
  net->ReConnect();
  ASSERT_TRUE(CallsReach(2));
  net->Close();
  net->Close();  // a second close of the same state posts nothing
  ASSERT_TRUE(CallsReach(3));
  Settle();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "connect", "disconnect"}));
  // One trace is from Close(false) and one from the first Close(); the repeated Close() finds
  // nothing to close and writes none.
  EXPECT_EQ(log.Count("=================Close  socket  =================", Engine::LogType::Log), 2);
}

TEST_F(NetworkManagerTest, AFailingHandlerLosesOnlyItsEntry) {
  GameServer server;
  ConnectTo(server);
  // Put into the static queue directly, so the order is fixed and does not depend on the server or
  // the socket thread.
  NetworkManager::AddEvent(1, "first", 1, "a");
  NetworkManager::AddEvent(1, "boom", 2, "b");
  NetworkManager::AddEvent(1, "third", 3, "c");
  // A connection event posted after the messages is still handed over first.
  NetworkManager::AddConnEvent(ConnEvent::Connected);
  // The error ends the hand-over for this frame: "first" is delivered, "boom" is used up by its
  // failure, and "third" stays queued for the next step.
  driver.Step(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "connect", "first p1 r1 a"}));
  EXPECT_EQ(log.Count("handler failed on purpose", Engine::LogType::Error), 1);
  driver.Step(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "connect", "first p1 r1 a", "third p1 r3 c"}));
}

TEST_F(NetworkManagerTest, UnboundEventsWaitAndTheNextConnectDiscardsThem) {
  GameServer server;
  ConnectTo(server);
  NetworkManager::DisposeLuaTable();
  EXPECT_FALSE(NetworkManager::HasLuaTable());
  net->SendMessage("queued", "echo", 1);
  ASSERT_TRUE(FramesUntil([] { return NetworkManager::mEvents.Count() == 1; }));
  Settle();
  // Still 1 after twenty frames: without a bound table the queue is left alone and not emptied
  // into nothing.
  EXPECT_EQ(NetworkManager::mEvents.Count(), 1u);
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});

  // Binds the table again and discards what waited, so "queued" never shows up although its
  // handler is back.
  net->ConnectServer("127.0.0.1", server.Port());
  ASSERT_TRUE(CallsReach(2));
  Settle();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect", "connect"}));
}

TEST_F(NetworkManagerTest, ModuleShapes) {
  GameServer server;
  // Without "OnSocket" messages are taken and dropped.
  lua->DoString("package.loaded['Net/Network'].OnSocket = nil");
  ConnectTo(server);
  net->SendMessage("gone", "echo", 1);
  // Unlike the case without a table, a bound module that lacks the handler still has its queue
  // emptied, so messages cannot pile up behind it.
  ASSERT_TRUE(FramesUntil([&] { return server.Received().size() == 1 && NetworkManager::mEvents.IsEmpty(); }));
  Settle();
  EXPECT_EQ(Calls(), std::vector<std::string>{"connect"});

  // A module that is not a table is an error, and nothing connects.
  lua->DoString("package.loaded['Net/Network'] = 42");
  // The module is checked before any connecting begins, so the exception leaves no attempt running
  // and the server sees no second connection.
  EXPECT_THROW(net->ConnectServer("127.0.0.1", server.Port()), std::runtime_error);
  EXPECT_FALSE(NetworkManager::HasLuaTable());
  EXPECT_FALSE(net->socketClient().tryConnecting);
  EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(NetworkManagerTest, LuaSurface) {
  GameServer server;
  // The script posts one event of each kind and cleans them before a frame can deliver them. The
  // buffer length of 10 is 2 for the string's length, 4 for "name" and 4 for the integer; writing
  // -1 as unsigned stores the same four bytes that ReadInt32 turns back into -1.
  lua->DoString(R"(
    local N = Halvorn.NetworkManager
    assert(N.Instance, "Instance is set")
    assert(N.NoEncrypt == true)
    assert(N.CheckUpdateUri == "/auth/checkupdate" and N.GatewayLoginUri == "/auth/loginbyhalvorn")
    assert(N.Instance.timeout == 10)
    N.Instance.delay = 1.5
    assert(N.Instance.delay == 1.5)
    assert(N.HaveNetwork() == true)
    N.AddConnEvent(Halvorn.ConnEvent.Disconnected)
    N.AddEvent(3, "lua", 4, "body")
    N.CleanNetEvents()
    local b = Halvorn.ByteBuffer()
    b:WriteString("name")
    b:WriteUInt(-1)
    local r = Halvorn.ByteBuffer.New(b:ToBytes())
    assert(r:ReadString() == "name" and r:ReadInt32() == -1)
    assert(r.stream.Length == 10)
  )");
  EXPECT_TRUE(NetworkManager::mEvents.IsEmpty());
  EXPECT_TRUE(NetworkManager::mConnEvents.IsEmpty());
  lua->DoString("Halvorn.NetworkManager.Instance:ConnectServer('127.0.0.1', " + std::to_string(server.Port()) + ")");
  ASSERT_TRUE(CallsReach(1));
  lua->DoString("Halvorn.NetworkManager.Instance:SendMessage('x', 'echo', 5)");
  ASSERT_TRUE(CallsReach(2));
  EXPECT_EQ(Calls()[1], "echo p1 r5 x");
  // Asked through Instance while the first component still holds it; the component made next takes
  // Instance over and starts unconnected.
  EXPECT_TRUE(lua->DoString("return Halvorn.NetworkManager.Instance:IsConnected()")[0].As<bool>());
  // Lua makes the component the way the engine does, by its type name.
  lua->DoString(R"(
    local other = Engine.GameObject.New("OtherNetwork"):AddComponent("Halvorn.NetworkManager")
    assert(other and other == Halvorn.NetworkManager.Instance and not other:IsConnected())
  )");
}

}  // namespace
}  // namespace Halvorn
