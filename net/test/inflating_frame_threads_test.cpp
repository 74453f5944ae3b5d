// A server that sends small gzip frames inflating into a flood of records: the connection
// closes as for any bad frame, and what waits in the message queue stays within its bound,
// whether the flood is many records in one frame or large records over several frames.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "core/Util.h"
#include "luaenv/LuaModule.h"
#include "net/FrameCodec.h"
#include "net/NetworkManager.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A gzip-flagged server frame whose packet holds `count` records of `body` bytes of zeros.
std::string InflatingFrame(size_t count, size_t body) {
  std::string packet = Be32(1);
  const std::string record = Be32(static_cast<uint32_t>(6 + body)) + Be32(7) + std::string(2, '\0') + std::string(body, '\0');
  packet.reserve(4 + count * record.size());
  for (size_t i = 0; i < count; ++i) packet += record;
  const std::string zipped = Util::Zip(packet);
  return Be32(static_cast<uint32_t>(1 + zipped.size())) + '\x01' + zipped;
}

// Accepts one connection on an ephemeral loopback port, sends its frames, then waits for the
// client to close. Blocking calls on a thread of its own; ending it early shuts its sockets down.
class FloodServer {
 public:
  explicit FloodServer(std::vector<std::string> frames)
      : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        port_(acceptor_.local_endpoint().port()),
        thread_([this, frames = std::move(frames)] {
          std::error_code ec;
          acceptor_.accept(peer_, ec);
          for (const auto& f : frames)
            if (!ec) asio::write(peer_, asio::buffer(f), ec);
          char byte;
          if (!ec) asio::read(peer_, asio::buffer(&byte, 1), ec);  // returns when the client closes
          clientClosed_ = !ended_;
          done_ = true;
        }) {}
  ~FloodServer() {
    if (!done_) {
      ended_ = true;
      ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
      if (peer_.is_open()) ::shutdown(peer_.native_handle(), SHUT_RDWR);
    }
    thread_.join();
  }
  uint16_t Port() const { return port_; }
  bool ClientClosed() const { return clientClosed_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket peer_{io_};
  uint16_t port_;
  std::atomic<bool> clientClosed_{false}, ended_{false}, done_{false};
  std::thread thread_;
};

class InflatingFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    LuaModule::ResetForTests();
    NetworkManager::DisposeLuaTable();
    NetworkManager::CleanNetEvents();
    NetworkManager::NoEncrypt = true;
    LuaModule::Instance()._luaEnv->DoString(R"(package.loaded["Net/Network"] = {})");
    go = Engine::GameObject::Create("NetworkManager");
    net = go->AddComponent<NetworkManager>().Get();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();  // closes the socket, which lets the server's thread end
    NetworkManager::DisposeLuaTable();
    NetworkManager::CleanNetEvents();
    LuaModule::ResetForTests();
  }

  // No frame runs, so nothing drains the queues: they hold all that the socket thread posted.
  // False when the client has not closed after 20 s.
  bool ClientCloses(const FloodServer& server) {
    net->ConnectServer("127.0.0.1", server.Port());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server.ClientClosed()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::vector<ConnEvent> ConnEvents() {
    std::vector<ConnEvent> events;
    while (auto e = NetworkManager::mConnEvents.TryDequeue()) events.push_back(*e);
    return events;
  }

  Engine::LogCapture log;
  Engine::Ref<Engine::GameObject> go;
  NetworkManager* net = nullptr;
};

TEST_F(InflatingFrameTest, AFrameOfTooManyRecordsClosesTheConnection) {
  // About 100 KB on the wire, 10 MB inflated: a million records of nothing.
  FloodServer server({InflatingFrame(1'000'000, 0)});
  ASSERT_TRUE(ClientCloses(server)) << "the client kept the connection";
  EXPECT_LE(NetworkManager::mEvents.Count(), FrameCodec::kMaxRecordsPerFrame);
  EXPECT_LE(NetworkManager::mEvents.Bytes(), NetworkManager::kMaxQueuedBytes);
  EXPECT_EQ(ConnEvents(), (std::vector<ConnEvent>{ConnEvent::Connected, ConnEvent::Disconnected}));
  EXPECT_EQ(log.Count("ReceiveCallback Err: more than", Engine::LogType::Error), 1);
}

TEST_F(InflatingFrameTest, FramesThatFillTheQueuePastItsBoundCloseTheConnection) {
  // Each frame is one 15 MiB record, inflated from about 15 KB; a dozen outgrow the queue.
  const std::string frame = InflatingFrame(1, size_t{15} << 20);
  FloodServer server(std::vector<std::string>(12, frame));
  ASSERT_TRUE(ClientCloses(server)) << "the client kept the connection";
  const size_t bytes = NetworkManager::mEvents.Bytes();
  EXPECT_LE(bytes, NetworkManager::kMaxQueuedBytes);
  EXPECT_GT(bytes, NetworkManager::kMaxQueuedBytes - (size_t{16} << 20));  // the frames before the bound were kept
  EXPECT_EQ(NetworkManager::mEvents.Count(), NetworkManager::kMaxQueuedBytes / (size_t{15} << 20));
  EXPECT_EQ(ConnEvents(), (std::vector<ConnEvent>{ConnEvent::Connected, ConnEvent::Disconnected}));
  EXPECT_EQ(log.Count("ReceiveCallback Err: the received messages waiting", Engine::LogType::Error), 1);
  // Draining the queue gives its bytes back.
  while (NetworkManager::mEvents.TryDequeue()) {
  }
  EXPECT_EQ(NetworkManager::mEvents.Bytes(), 0u);
}

}  // namespace
}  // namespace Halvorn
