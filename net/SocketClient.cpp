#include "net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <deque>
#include <thread>

#include <asio/connect.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "core/Log.h"
#include "net/FrameCodec.h"
#include "net/NetworkManager.h"

namespace Halvorn {

// Its buffers, socket and send queue are used on the I/O thread only; the two flags everywhere.
class StateObject {
 public:
  StateObject(asio::io_context& io, uint64_t attempt) : workSocket(io), resolver(io), timer(io), attempt(attempt) {}

  std::array<char, SocketClient::MAX_READ> byteBuffer{};  // target of each receive
  FrameCutter receiveBuffer;                               // received bytes not yet taken as whole frames
  std::deque<std::string> sendQueue;                       // frames to write, the first one in flight
  asio::ip::tcp::socket workSocket;
  asio::ip::tcp::resolver resolver;
  asio::steady_timer timer;  // the connect time-out
  bool timedOut = false;
  const uint64_t attempt;  // which connect made it
  std::atomic<bool> closed{false};
  std::atomic<bool> connected{false};
};

struct SocketClient::Io {
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(context)};
  std::thread thread{[this] { context.run(); }};
};

namespace {

// Send and receive time-outs as the socket option; the I/O here is asynchronous, so they only
// bound what the system itself blocks on.
void SetTimeouts(asio::ip::tcp::socket& s) {
  timeval tv{SocketClient::kSocketTimeoutMs / 1000, (SocketClient::kSocketTimeoutMs % 1000) * 1000};
  ::setsockopt(s.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

}  // namespace

SocketClient::SocketClient() : io_(std::make_unique<Io>()) {}

SocketClient::~SocketClient() {
  CloseSocket(current, false);
  current.reset();
  // Every state is closed, so its operations end; then run() returns.
  io_->work.reset();
  io_->thread.join();
}

void SocketClient::ConnectServer(const std::string& host, int32_t port) {
  uint64_t attempt;
  {
    std::lock_guard lock(postMutex_);
    if (tryConnecting) return;
    tryConnecting = true;
    attempt = connecting_ = ++attempts_;
  }
  serverHost = host;
  serverPort = port;
  // The old state first: once it is closed nothing more of it is posted, so emptying the queues
  // afterwards leaves no event of an earlier connection for Lua.
  CloseSocket(current, false);
  NetworkManager::CleanNetEvents();
  auto st = std::make_shared<StateObject>(io_->context, attempt);
  current = st;
  asio::post(io_->context, [this, st, host, port] { StartConnect(st, host, port); });
}

void SocketClient::StartConnect(const std::shared_ptr<StateObject>& st, const std::string& host, int32_t port) {
  if (st->closed) {
    EndAttempt(st);
    return;
  }
  st->timer.expires_after(kConnectTimeout);
  st->timer.async_wait([st](const std::error_code& ec) {
    // Cancelled, or its expiry was already queued when the connect ended first.
    if (ec || st->connected || st->closed) return;
    st->timedOut = true;
    std::error_code ignored;
    st->resolver.cancel();
    st->workSocket.close(ignored);
  });
  st->resolver.async_resolve(
      host, std::to_string(port),
      [this, st, host](const std::error_code& ec, asio::ip::tcp::resolver::results_type endpoints) {
        if (st->closed) {
          EndAttempt(st);
          return;
        }
        if (ec || endpoints.empty()) {
          const std::string why = st->timedOut ? "connect timed out" : ec ? ec.message() : "no address";
          Log::Warning("ConnectServer Err: {0}, StackTrace: {1}", why, "SocketClient.ConnectServer resolving " + host);
          st->timer.cancel();
          EndAttempt(st);
          CloseSocket(st, true);
          return;
        }
        asio::async_connect(st->workSocket, endpoints,
                            [this, st](const std::error_code& ec, const asio::ip::tcp::endpoint&) { Connected(st, ec); });
      });
}

void SocketClient::Connected(const std::shared_ptr<StateObject>& st, const std::error_code& ec) {
  st->timer.cancel();
  EndAttempt(st);
  if (st->closed) return;
  if (ec) {
    Log::Warning("ConnectCallback Err: {0}, StackTrace: {1}", st->timedOut ? std::string("connect timed out") : ec.message(),
                 "SocketClient.ConnectCallback");
    CloseSocket(st, true);
    return;
  }
  std::error_code optEc;
  st->workSocket.set_option(asio::ip::tcp::no_delay(true), optEc);
  st->workSocket.set_option(asio::socket_base::linger(true, 0), optEc);
  SetTimeouts(st->workSocket);
  st->connected = true;
  PostConnEvent(st, ConnEvent::Connected);
  StartReceive(st);
}

void SocketClient::StartReceive(const std::shared_ptr<StateObject>& st) {
  st->workSocket.async_read_some(asio::buffer(st->byteBuffer),
                                 [this, st](const std::error_code& ec, size_t n) { Received(st, ec, n); });
}

void SocketClient::Received(const std::shared_ptr<StateObject>& st, const std::error_code& ec, size_t n) {
  if (st->closed) return;
  if (ec == asio::error::eof) {
    Log::Error("ReceiveCallback failed, bytesRead = 0");
    CloseSocket(st, true);
    return;
  }
  try {
    if (ec) throw std::system_error(ec);
    const bool noEncrypt = NetworkManager::NoEncrypt;
    st->receiveBuffer.Feed(std::string_view(st->byteBuffer.data(), n), [&](std::string_view frame) {
      FrameCodec::Decode(frame, noEncrypt, [&](Message&& m) { PostMessage(st, std::move(m)); });
    });
  } catch (const std::exception& e) {
    Log::Error("ReceiveCallback Err: {0}, StackTrace: {1}", std::string(e.what()), "SocketClient.ReceiveCallback");
    CloseSocket(st, true);
    return;
  }
  StartReceive(st);
}

bool SocketClient::IsConnected() const { return current && current->connected && !current->closed; }

void SocketClient::Reconnect() {
  if (tryConnecting) return;
  ConnectServer(serverHost, serverPort);  // closes the old state without an event
}

void SocketClient::WriteMessage(std::string_view body, std::string_view name, int32_t reqId) {
  std::string frame;
  try {
    frame = FrameCodec::Encode(writer, body, name, reqId);
  } catch (const std::exception& e) {
    Log::Warning("WriteMessage Err: {0}, StackTrace: {1}", std::string(e.what()), "SocketClient.WriteMessage");
    CloseSocket(current, true);
    return;
  }
  if (!IsConnected()) {
    Log::Warning("WriteMessage failed, workSocket is disconnected!");
    return;
  }
  asio::post(io_->context, [this, st = current, frame = std::move(frame)]() mutable {
    if (st->closed) return;
    st->sendQueue.push_back(std::move(frame));
    if (st->sendQueue.size() == 1) StartSend(st);
  });
}

void SocketClient::StartSend(const std::shared_ptr<StateObject>& st) {
  asio::async_write(st->workSocket, asio::buffer(st->sendQueue.front()), [this, st](const std::error_code& ec, size_t) {
    if (st->closed) return;
    if (ec) {
      Log::Warning("SendCallback Err: {0}, StackTrace: {1}", ec.message(), "SocketClient.SendCallback");
      CloseSocket(st, true);
      return;
    }
    st->sendQueue.pop_front();
    if (!st->sendQueue.empty()) StartSend(st);
  });
}

void SocketClient::CloseSocket(const std::shared_ptr<StateObject>& state, bool dispatchEvent) {
  if (!state) return;
  {
    std::lock_guard lock(postMutex_);
    if (state->closed.exchange(true)) return;
    state->connected = false;
    // Closing the state of the connect under way ends that connect here: its completion finds
    // the state closed, and the next connect may start at once.
    EndAttemptLocked(*state);
    if (dispatchEvent && !tryConnecting) NetworkManager::AddConnEvent(ConnEvent::Disconnected);
  }
  // The socket belongs to the I/O thread; closing it there cancels what is outstanding.
  asio::post(io_->context, [state] {
    std::error_code ec;
    state->timer.cancel();
    state->resolver.cancel();
    if (state->workSocket.is_open()) {
      std::error_code peer;
      state->workSocket.remote_endpoint(peer);
      if (!peer) state->workSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
      std::error_code closeEc;
      state->workSocket.close(closeEc);
      if (!ec) ec = closeEc;
    }
    if (ec && ec != asio::error::not_connected)
      Log::Warning("CloseSocket Err: {0}, StackTrace: {1}", ec.message(), "SocketClient.CloseSocket");
  });
}

void SocketClient::EndAttempt(const std::shared_ptr<StateObject>& st) {
  std::lock_guard lock(postMutex_);
  EndAttemptLocked(*st);
}

void SocketClient::EndAttemptLocked(const StateObject& st) {
  if (connecting_ != st.attempt) return;  // ended by a close already; a later connect may run
  tryConnecting = false;
  connecting_ = 0;
}

void SocketClient::PostConnEvent(const std::shared_ptr<StateObject>& st, ConnEvent e) {
  std::lock_guard lock(postMutex_);
  if (!st->closed) NetworkManager::AddConnEvent(e);
}

void SocketClient::PostMessage(const std::shared_ptr<StateObject>& st, Message&& m) {
  std::lock_guard lock(postMutex_);
  // Past the queue's bound the frame is refused like any bad frame: the connection closes.
  if (!st->closed && !NetworkManager::mEvents.TryEnqueue(std::move(m), NetworkManager::kMaxQueuedBytes))
    throw FrameError("the received messages waiting for the main thread would pass " +
                     std::to_string(NetworkManager::kMaxQueuedBytes) + " bytes");
}

}  // namespace Halvorn
