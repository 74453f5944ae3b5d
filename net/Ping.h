#pragma once
// One ICMP echo to a host (IPv4): through an unprivileged ICMP socket where the kernel allows it,
// else a raw socket, else a clear error. Blocking; any thread.
#include <cstdint>
#include <string>

namespace Halvorn {

struct PingReply {
  std::string error;     // the socket or lookup failure; empty otherwise
  std::string status;    // "Success" or "TimedOut"
  std::string address;   // the replying address
  int32_t roundTripMs = 0;
};

class Ping {
 public:
  static PingReply Send(const std::string& host, int timeoutMs);
};

}  // namespace Halvorn
