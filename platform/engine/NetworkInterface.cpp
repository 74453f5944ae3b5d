/*
 * Lists the system's network interfaces through getifaddrs and probes for IPv6 support by opening
 * a socket. Both queries give way to a provider function when one is set. Each address passes
 * through Describe, which turns it into text or rejects its family.
 */
#include "platform/engine/NetworkInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Engine {

namespace {

// The text form of an IPv4 or IPv6 address (with the scope of a scoped IPv6 one); false for others.
bool Describe(const sockaddr* sa, UnicastAddress& out) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
    out = {AddressFamily::InterNetwork, buf};
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
    out = {AddressFamily::InterNetworkV6, buf};
    if (in6->sin6_scope_id) out.text.append(1, '%').append(std::to_string(in6->sin6_scope_id));
    return true;
  }
  return false;
}

}  // namespace

std::vector<NetworkInterface> NetworkInterface::GetAllNetworkInterfaces() {
  if (Provider) return Provider();
  std::vector<NetworkInterface> all;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return all;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs gives one entry per address, so entries of the same name are merged: wlan0 listed
    // once with IPv4 and once with IPv6 becomes one interface with two addresses.
    auto it = std::find_if(all.begin(), all.end(), [&](const NetworkInterface& n) { return n.name == a->ifa_name; });
    if (it == all.end()) {
      all.push_back({a->ifa_name, {}});
      it = std::prev(all.end());
    }
    UnicastAddress address;
    // An entry may have no address; its interface is still listed, with whatever else it has.
    if (a->ifa_addr && Describe(a->ifa_addr, address)) it->unicastAddresses.push_back(std::move(address));
  }
  freeifaddrs(list);
  return all;
}

bool NetworkInterface::OSSupportsIPv6() {
  if (IPv6Provider) return IPv6Provider();
  const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace Engine
