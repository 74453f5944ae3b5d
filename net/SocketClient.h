#pragma once
// The one TCP connection to the game server. The network manager owns the client and calls it
// on the main thread; the client's own I/O thread runs every socket operation and completion and
// reaches the main thread only through the network manager's two queues (connection events and
// decoded messages).
//
// Each connect makes a new StateObject, and every completion acts on the state it was started
// for: a late result of an old connection (after Close, Reconnect or a new connect) finds its
// state closed and does nothing, so it never closes or feeds the current one. Nothing is posted
// for a state once it is closed, and a state is closed (and its Disconnected posted) at most once.
//
// Connect: the host name is resolved on the I/O thread (never on the main thread), then each
// resolved endpoint is tried, all within kConnectTimeout. A name that does not resolve, a refused
// or timed-out connect all end in Disconnected; a connect closed by Close while it runs ends
// with Disconnected when the close dispatches its event, and it ends the attempt there: a connect
// started after it runs at once, while the ended one's completion finds its state closed and
// does nothing. Connected sockets have no-delay on and linger 0 (closing resets the connection).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "net/ByteBuffer.h"
#include "net/ConnEvent.h"
#include "net/Message.h"

namespace Halvorn {

// The state of one connection (socket, receive buffers, send queue, closed flag); SocketClient.cpp.
class StateObject;

class SocketClient {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{4000};
  static constexpr int kSocketTimeoutMs = 4000;
  static constexpr int32_t MAX_READ = 8192;  // the most one receive takes

  SocketClient();
  // Closes without an event and waits for the I/O thread to finish.
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Starts a connect and returns at once; ignored while a connect runs (a Close ends it).
  void ConnectServer(const std::string& host, int32_t port);
  // Connects again to the stored host and port; ignored while a connect runs.
  void Reconnect();
  bool IsConnected() const;
  // Sends one message; while not connected it is dropped with a warning.
  void WriteMessage(std::string_view body, std::string_view name, int32_t reqId);
  void Close(bool dispatchEvent) { CloseSocket(current, dispatchEvent); }

  std::string serverHost;
  int32_t serverPort = 0;
  std::atomic<bool> tryConnecting{false};
  std::shared_ptr<StateObject> current;  // main thread only

 private:
  struct Io;  // the asio loop and its thread

  void CloseSocket(const std::shared_ptr<StateObject>& state, bool dispatchEvent);
  void StartConnect(const std::shared_ptr<StateObject>& st, const std::string& host, int32_t port);
  void Connected(const std::shared_ptr<StateObject>& st, const std::error_code& ec);
  void StartReceive(const std::shared_ptr<StateObject>& st);
  void Received(const std::shared_ptr<StateObject>& st, const std::error_code& ec, size_t n);
  void StartSend(const std::shared_ptr<StateObject>& st);
  // Clears tryConnecting when it still stands for st's connect (a close may have ended it).
  void EndAttempt(const std::shared_ptr<StateObject>& st);
  // The same under postMutex_, which the caller holds.
  void EndAttemptLocked(const StateObject& st);
  // Posts to the network manager unless the state is closed; the check and the post are one step.
  void PostConnEvent(const std::shared_ptr<StateObject>& st, ConnEvent e);
  void PostMessage(const std::shared_ptr<StateObject>& st, Message&& m);

  ByteBuffer writer;  // every outgoing frame is composed here (main thread)
  std::mutex postMutex_;
  // The connect that tryConnecting stands for (0: none), and the last one made; postMutex_.
  uint64_t connecting_ = 0, attempts_ = 0;
  std::unique_ptr<Io> io_;
};

}  // namespace Halvorn
