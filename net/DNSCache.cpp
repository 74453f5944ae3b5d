/*
 * Keeps one process-wide map from host name to address text, guarded by a mutex, and asks the
 * system resolver for addresses. Lookup neither reads nor fills the map, so a caller joins the
 * parts itself: Find, on a miss Lookup, then Store.
 */
#include "net/DNSCache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace Halvorn {

namespace {

std::mutex dnsCacheLock;
std::unordered_map<std::string, std::string> dnsCache;

}  // namespace

// Returns a copy, which stays valid when another thread clears the map.
std::optional<std::string> DNSCache::Find(const std::string& domain) {
  std::lock_guard<std::mutex> lock(dnsCacheLock);
  auto it = dnsCache.find(domain);
  if (it == dnsCache.end()) return std::nullopt;
  return it->second;
}

void DNSCache::Store(const std::string& domain, const std::string& addresses) {
  if (addresses.empty()) return;  // an empty answer would hide the host until the cache is cleared
  std::lock_guard<std::mutex> lock(dnsCacheLock);
  dnsCache[domain] = addresses;
}

void DNSCache::Clear() {
  std::lock_guard<std::mutex> lock(dnsCacheLock);
  dnsCache.clear();
}

int32_t DNSCache::Count() {
  std::lock_guard<std::mutex> lock(dnsCacheLock);
  return static_cast<int32_t>(dnsCache.size());
}

// Blocks while resolving, but without holding the lock. The result has one address per line, each
// ended by a newline.
std::string DNSCache::Lookup(const std::string& domain) {
  addrinfo hints{};
  // Accepts both IPv4 and IPv6; the socket type below keeps an address from being listed once per
  // type.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(domain.c_str(), nullptr, &hints, &found); rc != 0)
    throw std::runtime_error(gai_strerror(rc));
  std::string text;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char buffer[INET6_ADDRSTRLEN] = {};
    const void* address = a->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    if (inet_ntop(a->ai_family, address, buffer, sizeof buffer)) text += std::string(buffer) + "\n";
  }
  freeaddrinfo(found);
  return text;
}

}  // namespace Halvorn
