/*
 * Resolves a host name to an IPv4 address, sends it one ICMP echo request and blocks until the
 * matching reply comes or the time is up. A lookup, socket or send failure is reported in error
 * with status left empty; once the request is out, the outcome goes into status. Calls share
 * nothing but the sequence counter, which tells their replies apart. The time limit starts just
 * before the send, so a slow lookup comes on top of it.
 */
#include "net/Ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace Halvorn {

namespace {

// Adds the data as big-endian 16-bit words, folds the carries back into the low half and inverts
// the result. The checksum field must still be zero when this runs. For id 0x1234 and sequence 1
// the words 0x0800, 0x1234 and 0x0001 add up to 0x1A35, which gives 0xE5CA.
uint16_t Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length % 2) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Closes the descriptor on every way out of Send; raw records whether received packets start with
// an IP header.
struct Socket {
  int fd = -1;
  bool raw = false;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

PingReply Ping::Send(const std::string& host, int timeoutMs) {
  PingReply reply;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0 || !found) {
    reply.error = rc ? gai_strerror(rc) : "no IPv4 address";
    return reply;
  }
  // Copied out because freeaddrinfo releases the list; only its first address is pinged.
  const sockaddr_in target = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);

  Socket s;
  s.fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (s.fd < 0) {
    s.fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    s.raw = true;
  }
  if (s.fd < 0) {
    reply.error = std::string("ICMP is not permitted on this device: ") + std::strerror(errno);
    return reply;
  }
  static std::atomic<uint16_t> sequence{1};
  const uint16_t seq = sequence++;
  const uint16_t id = static_cast<uint16_t>(getpid());
  uint8_t packet[64] = {};
  packet[0] = ICMP_ECHO;
  packet[4] = static_cast<uint8_t>(id >> 8);
  packet[5] = static_cast<uint8_t>(id);
  packet[6] = static_cast<uint8_t>(seq >> 8);
  packet[7] = static_cast<uint8_t>(seq);
  const uint16_t sum = Checksum(packet, sizeof packet);
  packet[2] = static_cast<uint8_t>(sum >> 8);
  packet[3] = static_cast<uint8_t>(sum);

  const auto start = std::chrono::steady_clock::now();
  if (sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
    reply.error = std::string("ICMP send failed: ") + std::strerror(errno);
    return reply;
  }
  while (true) {
    // Worked out anew on each pass, so unrelated packets cannot stretch the wait: with a limit of
    // 1000, one arriving after 300 ms leaves 700.
    const int left =
        timeoutMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    pollfd p{s.fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) {
      reply.status = "TimedOut";
      return reply;
    }
    uint8_t in[1500];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(s.fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) continue;
    size_t offset = 0;
    if (s.raw) {
      if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
      // The header length counts 32-bit words, so the usual 5 puts the ICMP part at byte 20.
      offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(in)->ihl) * 4;
    }
    if (static_cast<size_t>(n) < offset + 8 || in[offset] != ICMP_ECHOREPLY) continue;
    const uint16_t gotSeq = static_cast<uint16_t>(in[offset + 6] << 8 | in[offset + 7]);
    const uint16_t gotId = static_cast<uint16_t>(in[offset + 4] << 8 | in[offset + 5]);
    // A raw socket also receives replies meant for other processes, hence the extra id check
    // there.
    if (gotSeq != seq || (s.raw && gotId != id)) continue;  // the kernel sets the id of an ICMP socket
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    reply.status = "Success";
    reply.address = text;
    reply.roundTripMs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    return reply;
  }
}

}  // namespace Halvorn
