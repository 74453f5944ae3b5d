#pragma once
// Network states reported to analytics, shared by the socket, the HTTP helpers and the downloads.
#include <cstdint>

namespace Halvorn {

enum class ConnState : int32_t {
  ConnectBegin = 0,
  Connected = 1,
  ConnectFailed = 2,
  Disconnected = 3,
  PostBegin = 4,
  PostSuccess = 5,
  PostFailed = 6,
  DownloadFailed = 7,
};

}  // namespace Halvorn
