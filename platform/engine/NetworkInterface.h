#pragma once
// The device's network interfaces and their unicast addresses, as the system lists them. The host
// reads the real ones; a test may set the list the device reports. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

struct UnicastAddress {
  AddressFamily family = AddressFamily::InterNetwork;
  std::string text;  // "192.168.1.2", "fe80::1%2"
};

class NetworkInterface {
 public:
  std::string name;
  std::vector<UnicastAddress> unicastAddresses;

  // Every interface in the system's order, each with its addresses in the system's order.
  static std::vector<NetworkInterface> GetAllNetworkInterfaces();
  // Whether the system can open IPv6 sockets.
  static bool OSSupportsIPv6();

  // What the device reports instead of the system (tests); empty functions restore the system.
  static inline std::function<std::vector<NetworkInterface>()> Provider;
  static inline std::function<bool()> IPv6Provider;
};

}  // namespace Engine
