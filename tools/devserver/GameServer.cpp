/*
 * Accepts TCP connections and answers each client message with a reply picked by the message's
 * name. One thread runs the io_context, and all socket work happens there: Accept makes a Session,
 * the Session reads a frame and passes it to Handle, and Handle builds the reply with Frame and
 * queues it on the Session. Other threads reach the sockets only by posting work to that thread;
 * the list of received names is shared under a mutex, and the counters and flags are atomic.
 * Pending operations keep a Session alive, since the server itself holds only weak pointers.
 */
#include "tools/devserver/GameServer.h"

#include <array>
#include <deque>

#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "core/Util.h"
#include "platform/lua/NativeBytes.h"

namespace Halvorn::DevServer {
namespace {

// The length prefix comes from the client and decides how much memory is reserved for the frame,
// so it needs an upper bound.
constexpr uint32_t kMaxClientFrame = 16u << 20;
constexpr size_t kMaxBig = size_t{8} << 20;

// Writes the high byte first whatever the machine's own order: 258 becomes 00 00 01 02.
void PutInt32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 4);
}
void PutUInt16(std::string& out, uint16_t v) {
  const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 2);
}
// Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more moved up 24
// places would not fit a signed int.
uint32_t GetUInt32(const unsigned char* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Protocol-buffers wire helpers, enough for the login messages.
void PutVarint(std::string& out, uint64_t v) {
  // Seven bits go out at a time, lowest first, with the top bit set on all but the last byte: 300
  // becomes AC 02.
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
bool GetVarint(std::string_view d, size_t& pos, uint64_t& v) {
  v = 0;
  // Reads at most ten bytes. It fails when the input ends inside a number or the tenth byte still
  // announces another; on success pos is just past the number.
  for (int shift = 0; shift < 64 && pos < d.size(); shift += 7) {
    const auto b = static_cast<unsigned char>(d[pos++]);
    v |= uint64_t{b & 0x7fu} << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}
// The text of length-delimited field `field`, or "" when it is missing or the bytes are not a message.
std::string StringField(std::string_view msg, uint32_t field) {
  // A key holds the field number above its low three bits, which give the wire type: 0A is field
  // 1, type 2, so 0A 03 62 6F 62 yields "bob" for field 1. The first match is returned and other
  // fields are skipped.
  size_t pos = 0;
  while (pos < msg.size()) {
    uint64_t key, n;
    if (!GetVarint(msg, pos, key)) return {};
    switch (key & 7) {
      case 0:
        if (!GetVarint(msg, pos, n)) return {};
        break;
      case 1: pos += 8; break;
      case 5: pos += 4; break;
      case 2:
        // Comparing with the bytes left, rather than adding n to pos, cannot overflow on a huge
        // length.
        if (!GetVarint(msg, pos, n) || n > msg.size() - pos) return {};
        if ((key >> 3) == field) return std::string(msg.substr(pos, n));
        pos += n;
        break;
      default: return {};
    }
  }
  return {};
}

std::string LoginReply(const std::string& account, int session) {
  std::string out;
  PutVarint(out, 1 << 3 | 0);
  PutVarint(out, 200);
  const std::string player = "Commander " + account;
  PutVarint(out, 2 << 3 | 2);
  PutVarint(out, player.size());
  out += player;
  PutVarint(out, 3 << 3 | 0);
  PutVarint(out, static_cast<uint64_t>(session));
  return out;
}

}  // namespace

// Each pending read or write holds a shared pointer to its session, so the session goes away once
// nothing is pending. Its members are used on the I/O thread only and need no lock.
class GameServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(GameServer& server, asio::ip::tcp::socket s, int number) : server(server), socket(std::move(s)), number(number) {}
  GameServer& server;
  asio::ip::tcp::socket socket;
  int number;
  int32_t nextPacket = 1;
  std::array<unsigned char, 4> head{};
  std::string frame;
  std::deque<std::string> out;  // writes in flight, the first one being written

  // Reads one client frame, answers it, and reads the next.
  void ReadHead() {
    auto self = shared_from_this();
    asio::async_read(socket, asio::buffer(head), [self](const std::error_code& ec, size_t) {
      if (ec) return self->Close();
      const uint32_t length = GetUInt32(self->head.data());
      // The length leaves out its own four bytes. Six is the least that holds the request id and
      // the name length read below, and it also keeps size() - 6 from wrapping.
      if (length < 6 || length > kMaxClientFrame) return self->Close();
      self->frame.resize(length);
      asio::async_read(self->socket, asio::buffer(self->frame), [self](const std::error_code& ec, size_t) {
        if (ec) return self->Close();
        const auto* p = reinterpret_cast<const unsigned char*>(self->frame.data());
        Record r;
        r.reqId = static_cast<int32_t>(GetUInt32(p));
        const size_t n = size_t{p[4]} << 8 | p[5];
        if (n > self->frame.size() - 6) return self->Close();
        r.name = self->frame.substr(6, n);
        r.body = self->frame.substr(6 + n);
        self->server.Handle(self, std::move(r));
        // Handle may have closed the socket; without a new read the session can then be released.
        if (self->socket.is_open()) self->ReadHead();
      });
    });
  }
  void Send(std::string bytes) {
    out.push_back(std::move(bytes));
    // Only one write may be in flight, or the bytes of two replies could mix. A size of 1 means
    // the queue was idle; otherwise the running write's handler carries on. The string stays at
    // the front until it is written, because the buffer only points into it.
    if (out.size() == 1) WriteNext();
  }
  void WriteNext() {
    auto self = shared_from_this();
    asio::async_write(socket, asio::buffer(out.front()), [self](const std::error_code& ec, size_t) {
      if (ec) return self->Close();
      self->out.pop_front();
      if (!self->out.empty()) self->WriteNext();
    });
  }
  void Close() {
    std::error_code ec;
    socket.close(ec);
  }
};

// The calls that open and bind throw on failure, before the thread exists. The first accept is
// queued before run() begins, and the work guard keeps run() from returning when there is nothing
// to do.
GameServer::GameServer(Options options)
    : options_(std::move(options)), work_(asio::make_work_guard(io_)), acceptor_(io_), closeOnAccept_(options_.closeOnAccept) {
  asio::ip::tcp::endpoint ep(asio::ip::make_address(options_.host), options_.port);
  acceptor_.open(ep.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(ep);
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  Accept();
  thread_ = std::thread([this] { io_.run(); });
}

GameServer::~GameServer() { Stop(); }

std::string GameServer::Address() const { return options_.host + ":" + std::to_string(port_); }

std::vector<std::string> GameServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void GameServer::Stop() {
  if (!thread_.joinable()) return;
  // The closing is posted because the sockets belong to the I/O thread. Closing makes the pending
  // operations complete with an error, and with the work guard gone run() can return and the join
  // can end.
  asio::post(io_, [this] {
    std::error_code ec;
    acceptor_.close(ec);
    for (auto& w : sessions_)
      if (auto s = w.lock()) s->Close();
  });
  work_.reset();
  thread_.join();
}

void GameServer::CloseAll() {
  asio::post(io_, [this] {
    for (auto& w : sessions_)
      if (auto s = w.lock()) s->Close();
  });
}

void GameServer::Accept() {
  acceptor_.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec) return;  // the acceptor was closed
    auto s = std::make_shared<Session>(*this, std::move(socket), ++accepted_);
    if (closeOnAccept_) {
      s->Close();
    } else {
      // Drops the entries of finished sessions, so the list does not grow with every connection
      // ever made.
      std::erase_if(sessions_, [](const std::weak_ptr<Session>& w) { return w.expired(); });
      sessions_.push_back(s);
      s->ReadHead();
    }
    Accept();
  });
}

// An echo of "hi" with one record: the record counts 6 + 4 + 2 = 12 bytes, the packet 4 + 4 + 12 =
// 20, and the frame's length field is 21 because it includes the flag byte. The whole frame is 25
// bytes. The flag stays outside both compression and wrapping.
std::string GameServer::Frame(int32_t packetId, const std::vector<Record>& records, bool gzip, bool wrap) {
  std::string packet;
  PutInt32(packet, static_cast<uint32_t>(packetId));
  for (const Record& r : records) {
    PutInt32(packet, static_cast<uint32_t>(6 + r.name.size() + r.body.size()));
    PutInt32(packet, static_cast<uint32_t>(r.reqId));
    PutUInt16(packet, static_cast<uint16_t>(r.name.size()));
    packet += r.name;
    packet += r.body;
  }
  // The server compresses first and wraps last; the client undoes them the other way round.
  if (gzip) packet = Util::Zip(packet);
  if (wrap) packet = Lua::Wrap(packet, static_cast<uint8_t>(packetId));
  std::string out;
  PutInt32(out, static_cast<uint32_t>(1 + packet.size()));
  out.push_back(gzip ? 1 : 0);
  return out + packet;
}

std::string GameServer::ClientFrame(int32_t reqId, const std::string& name, const std::string& body) {
  std::string out;
  PutInt32(out, static_cast<uint32_t>(6 + name.size() + body.size()));
  PutInt32(out, static_cast<uint32_t>(reqId));
  PutUInt16(out, static_cast<uint16_t>(name.size()));
  return out + name + body;
}

void GameServer::Handle(const std::shared_ptr<Session>& s, Record r) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(r.name);
  }
  // A number is used up by each message, answered or not: after an echo, an ignored message and
  // another echo, the replies carry 1 and 3.
  const int32_t packet = s->nextPacket++;
  if (r.name == "login") {
    r.body = LoginReply(StringField(r.body, 1), s->number);
    s->Send(Frame(packet, {r}));
  } else if (r.name == "echo") {
    s->Send(Frame(packet, {r}));
  } else if (r.name == "three") {
    std::vector<Record> three;
    for (int i = 1; i <= 3; ++i) three.push_back({r.reqId, "three." + std::to_string(i), r.body + std::to_string(i)});
    s->Send(Frame(packet, three));
  } else if (r.name == "gzip") {
    s->Send(Frame(packet, {r}, true));
  } else if (r.name == "transform") {
    s->Send(Frame(packet, {r}, false, true));
  } else if (r.name == "transform.gzip") {
    s->Send(Frame(packet, {r}, true, true));
  } else if (r.name == "big") {
    // Text that is not a number, or one too large for the type, leaves n at 0 and gives an empty
    // body.
    size_t n = 0;
    try {
      n = std::min<size_t>(std::stoul(r.body), kMaxBig);
    } catch (const std::exception&) {
    }
    std::string body(n, '\0');
    for (size_t i = 0; i < n; ++i) body[i] = static_cast<char>('a' + i % 26);
    s->Send(Frame(packet, {{r.reqId, "big", std::move(body)}}));
  } else if (r.name == "split") {
    // Each byte is queued as a write of its own, and the queue keeps them in order.
    for (char c : Frame(packet, {r})) s->Send(std::string(1, c));
  } else if (r.name == "malformed") {
    // Bytes 0 to 3 are the frame length, 4 the flag, 5 to 8 the packet id, so byte 9 is the
    // highest byte of the first record's length. The frame's own length stays right.
    std::string frame = Frame(packet, {r});
    // The record claims more bytes than its packet holds.
    frame[9] = static_cast<char>(0x7f);
    s->Send(std::move(frame));
  } else if (r.name == "close") {
    s->Close();
  }
}

}  // namespace Halvorn::DevServer
