#pragma once
// The bytes of the game-server connection (all integers big-endian).
//   Outgoing frame: int32 length (= 6 + n + m), int32 request id, uint16 n, n bytes of name,
//                   m bytes of body. Never flagged, compressed or transformed.
//   Incoming frame: int32 length L, then L bytes: a flag byte (1 = gzip, any other = plain) and
//                   the payload. The payload, after the optional native transform (undone first)
//                   and gunzip, is a packet: int32 packet id, then records up to its end, each
//                   int32 length R, int32 request id, uint16 n, n bytes of name, R - 6 - n of body.
//
// Decoding is bounded: a frame longer than kMaxFrameLength or a payload that inflates beyond
// kMaxInflatedLength is refused before it is allocated, a packet may hold at most
// kMaxRecordsPerFrame records, and every field must lie inside its record and packet. A bad
// frame raises FrameError after the records before it were posted.
// Every call makes its own buffers, so decoders on different threads do not meet.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/Message.h"

namespace Halvorn {

class ByteBuffer;

class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FrameCodec {
 public:
  static constexpr int32_t kMaxFrameLength = 16 << 20;
  static constexpr size_t kMaxInflatedLength = size_t{64} << 20;
  // Records one frame may carry; minimal records of a full payload would be millions of messages.
  static constexpr size_t kMaxRecordsPerFrame = 65536;

  // Composes one outgoing frame in `buffer` (emptied first) and returns a copy of its bytes.
  static std::string Encode(ByteBuffer& buffer, std::string_view body, std::string_view name, int32_t reqId);

  // Decodes one incoming frame (the L bytes after its length) and posts its records in order.
  // With noEncrypt false the payload goes through the native transform first.
  static void Decode(std::string_view frame, bool noEncrypt, const std::function<void(Message&&)>& post);

  // gzip data to bytes, refusing output beyond `cap`; FrameError on invalid data.
  static std::string Gunzip(std::string_view data, size_t cap);
};

// Cuts a received byte stream into frames. Bytes of an unfinished frame wait for the next Feed.
// A length above kMaxFrameLength or below 0 is a FrameError. One thread at a time.
class FrameCutter {
 public:
  // Appends `bytes` and hands every whole frame (without its length field) to `onFrame`, in order.
  void Feed(std::string_view bytes, const std::function<void(std::string_view)>& onFrame);
  size_t Buffered() const { return buf_.size(); }
  void Clear() { buf_.clear(); }

 private:
  // Takes whole frames from the front of `data`; returns how many bytes they used.
  static size_t Cut(std::string_view data, const std::function<void(std::string_view)>& onFrame);
  std::string buf_;
};

}  // namespace Halvorn
