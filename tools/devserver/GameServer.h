#pragma once
// The game-server stand-in: a TCP server on loopback that reads the client's frames and answers
// with scripted replies chosen by the message name, so the socket client can be tried against
// every shape of incoming stream. Port 0 takes an ephemeral port (see Port()).
//
//   "login"      a LoginReply (protocol buffers: code 1 = 200, player 2 = "Commander " + the
//                request's account (field 1), session 3 = the connection's number)
//   "echo"       the record back, same name, request id and body
//   "three"      three records in one frame: "three.1" .. "three.3", bodies body + "1" .. "3"
//   "gzip"       the echo in a gzip-flagged frame
//   "transform"  the echo with its payload wrapped (the inverse of the native strip)
//   "transform.gzip"  the echo compressed, then wrapped
//   "big"        "big" with a body of N bytes (N the decimal body, at most 8 MiB), beyond one receive
//   "split"      the echo sent one byte per write
//   "malformed"  a frame whose record runs past its packet
//   "close"      the server closes the connection
//   anything else is ignored.
// With closeOnAccept every new connection is closed at once. Its own I/O thread; the public
// members are thread-safe.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace Halvorn::DevServer {

class GameServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    bool closeOnAccept = false;
  };

  explicit GameServer(Options options);
  GameServer() : GameServer(Options{}) {}
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  uint16_t Port() const { return port_; }
  // "127.0.0.1:PORT"
  std::string Address() const;
  void SetCloseOnAccept(bool on) { closeOnAccept_ = on; }
  // Connections accepted so far.
  int Accepted() const { return accepted_; }
  // Names of the messages received so far, in order.
  std::vector<std::string> Received() const;
  // Closes every open connection (the clients see the server closing).
  void CloseAll();
  void Stop();

  // The wire forms, for tests: one server frame with the given records, optionally gzipped
  // and/or wrapped; the client's frame of one message.
  struct Record {
    int32_t reqId = 0;
    std::string name;
    std::string body;
  };
  static std::string Frame(int32_t packetId, const std::vector<Record>& records, bool gzip = false, bool wrap = false);
  static std::string ClientFrame(int32_t reqId, const std::string& name, const std::string& body);

 private:
  class Session;
  void Accept();
  void Handle(const std::shared_ptr<Session>& s, Record r);

  Options options_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::ip::tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  std::atomic<bool> closeOnAccept_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::vector<std::weak_ptr<Session>> sessions_;  // I/O thread only
  std::thread thread_;
};

}  // namespace Halvorn::DevServer
