#pragma once
// The analytics calls the network layer makes. The SDK layer sits above the network and installs
// its reports here when it starts (InitSdk); an unset hook reports nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "net/ConnState.h"

namespace Halvorn {

struct NetAnalytics {
  using PostState = std::function<void(ConnState state, const std::string& url, const std::string& message)>;
  using SocketState =
      std::function<void(ConnState state, const std::string& host, int32_t port, const std::string& message)>;
  using DownloadState = std::function<void(ConnState state, const std::string& url, const std::string& message)>;
  using NetworkError = std::function<void(const std::string& errorType, const std::string& failedUrl,
                                          const std::string& detail, const std::string& failedCodeStatus,
                                          const std::string& requestParams, const std::string& serverId)>;
  using SocketError = std::function<void(const std::string& errorType, const std::string& name,
                                         const std::string& detail, const std::string& serverId)>;

  static inline PostState AFTrackPostState;
  static inline SocketState AFTrackSocketState;
  static inline DownloadState AFTrackDownloadState;
  static inline NetworkError AFTrackNetworkError;
  static inline SocketError AFTrackSocketError;

  // Each report goes to its hook when one is installed.
  static void TrackPostState(ConnState s, const std::string& url, const std::string& message) {
    if (AFTrackPostState) AFTrackPostState(s, url, message);
  }
  static void TrackSocketState(ConnState s, const std::string& host, int32_t port, const std::string& message) {
    if (AFTrackSocketState) AFTrackSocketState(s, host, port, message);
  }
  static void TrackDownloadState(ConnState s, const std::string& url, const std::string& message) {
    if (AFTrackDownloadState) AFTrackDownloadState(s, url, message);
  }
  static void TrackNetworkError(const std::string& errorType, const std::string& failedUrl, const std::string& detail,
                                const std::string& failedCodeStatus, const std::string& requestParams,
                                const std::string& serverId) {
    if (AFTrackNetworkError) AFTrackNetworkError(errorType, failedUrl, detail, failedCodeStatus, requestParams, serverId);
  }
  static void TrackSocketError(const std::string& errorType, const std::string& name, const std::string& detail,
                               const std::string& serverId) {
    if (AFTrackSocketError) AFTrackSocketError(errorType, name, detail, serverId);
  }
};

}  // namespace Halvorn
