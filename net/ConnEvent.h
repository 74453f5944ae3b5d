#pragma once
// The connection events the socket client posts to the network manager.
#include <cstdint>

namespace Halvorn {

enum class ConnEvent : int32_t {
  Connected = 0,
  Disconnected = 1,
};

}  // namespace Halvorn
