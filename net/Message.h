#pragma once
// One decoded server record. Made on the receive thread and handed to the main thread unchanged,
// so it is read there without a lock.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Halvorn {

class Message {
 public:
  Message() = default;
  Message(int32_t packetId, std::string msgName, int32_t reqId, std::string data)
      : PacketId(packetId), MsgName(std::move(msgName)), ReqId(reqId), Data(std::move(data)) {}

  int32_t PacketId = 0;
  std::string MsgName;
  int32_t ReqId = 0;
  std::string Data;  // the body, for Lua to decode
};

// What a message holds while it waits in a queue.
inline size_t QueuedBytes(const Message& m) { return sizeof(Message) + m.MsgName.size() + m.Data.size(); }

}  // namespace Halvorn
