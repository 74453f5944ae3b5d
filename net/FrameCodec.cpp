#include "net/FrameCodec.h"


#include <algorithm>
#include <limits>

#include "core/Util.h"
#include "net/ByteBuffer.h"

namespace Halvorn {
namespace {

int32_t ReadInt32At(std::string_view d, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
  return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

uint16_t ReadUInt16At(std::string_view d, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void DecodePacket(std::string_view packet, const std::function<void(Message&&)>& post) {
  if (packet.size() < 4) throw FrameError("frame too short for its packet id");
  const int32_t packetId = ReadInt32At(packet, 0);
  size_t pos = 4, records = 0;
  while (pos < packet.size()) {
    if (++records > FrameCodec::kMaxRecordsPerFrame)
      throw FrameError("more than " + std::to_string(FrameCodec::kMaxRecordsPerFrame) + " records in one frame");
    if (packet.size() - pos < 4) throw FrameError("record too short for its length");
    const int32_t length = ReadInt32At(packet, pos);
    pos += 4;
    if (length < 0) throw FrameError("negative record length " + std::to_string(length));
    if (static_cast<size_t>(length) > packet.size() - pos)
      throw FrameError("record of " + std::to_string(length) + " bytes runs past its packet");
    std::string_view record = packet.substr(pos, static_cast<size_t>(length));
    pos += record.size();
    if (record.size() < 6) throw FrameError("record too short for its request id and name length");
    const int32_t reqId = ReadInt32At(record, 0);
    const size_t nameLength = ReadUInt16At(record, 4);
    if (nameLength > record.size() - 6) throw FrameError("message name runs past its record");
    post(Message(packetId, std::string(record.substr(6, nameLength)), reqId, std::string(record.substr(6 + nameLength))));
  }
}

}  // namespace

std::string FrameCodec::Encode(ByteBuffer& buffer, std::string_view body, std::string_view name, int32_t reqId) {
  buffer.stream->SetLength(0);
  buffer.stream->SetPosition(0);
  buffer.WriteInt(static_cast<int32_t>(6 + name.size() + body.size()));
  buffer.WriteInt(reqId);
  buffer.WriteString(name);
  buffer.WriteRawBytes(body);
  buffer.Flush();
  return buffer.ToBytes();
}

void FrameCodec::Decode(std::string_view frame, bool noEncrypt, const std::function<void(Message&&)>& post) {
  if (frame.empty()) throw FrameError("frame of length 0");
  const bool gzip = frame[0] == 1;
  std::string_view payload = frame.substr(1);
  std::string stripped, inflated;
  if (!noEncrypt && !payload.empty()) {
    // Util::Strip hands back its input when the transform reports nothing.
    stripped = Util::Strip(payload);
    payload = stripped;
  }
  if (gzip) {
    inflated = Gunzip(payload, kMaxInflatedLength);
    payload = inflated;
  }
  DecodePacket(payload, post);
}

std::string FrameCodec::Gunzip(std::string_view data, size_t cap) {
  try {
    return Util::UnzipBytes(data, cap);
  } catch (const std::runtime_error& e) {
    throw FrameError(e.what());
  }
}

size_t FrameCutter::Cut(std::string_view data, const std::function<void(std::string_view)>& onFrame) {
  size_t pos = 0;
  // A length field alone waits for more bytes, whatever it says.
  while (data.size() - pos > 4) {
    const int32_t length = ReadInt32At(data, pos);
    if (length < 0) throw FrameError("negative frame length " + std::to_string(length));
    if (length > FrameCodec::kMaxFrameLength) throw FrameError("frame length " + std::to_string(length) + " above the limit");
    if (data.size() - pos - 4 < static_cast<size_t>(length)) break;
    onFrame(data.substr(pos + 4, static_cast<size_t>(length)));
    pos += 4 + static_cast<size_t>(length);
  }
  return pos;
}

void FrameCutter::Feed(std::string_view bytes, const std::function<void(std::string_view)>& onFrame) {
  if (buf_.empty()) {
    // Whole frames are decoded straight from the received bytes; only the rest is kept.
    const size_t used = Cut(bytes, onFrame);
    buf_.assign(bytes.substr(used));
    return;
  }
  buf_.append(bytes);
  const size_t used = Cut(buf_, onFrame);
  if (used > 0) buf_.erase(0, used);
}

}  // namespace Halvorn
