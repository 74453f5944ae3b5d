#pragma once
// The host-tag funnel: on builds whose host override names a tag, the start, the gate requests,
// the game-server connection and CDN failures are reported as analytics events named after the
// tag. The tag comes from the host configuration through HostTag, which the gate side sets; with
// no hook, or an empty tag, nothing is sent. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/ConnState.h"

namespace halvornsdk {

class AFHostProcess {
 public:
  static constexpr const char* start_game = "start_game";
  static constexpr const char* check_update_begin = "check_update_begin";
  static constexpr const char* check_update_success = "check_update_success";
  static constexpr const char* check_update_failed = "check_update_failed";
  static constexpr const char* check_versionlist_begin = "check_versionlist_begin";
  static constexpr const char* check_versionlist_success = "check_versionlist_success";
  static constexpr const char* check_versionlist_failed = "check_versionlist_failed";
  static constexpr const char* connect_gateway_begin = "connect_gateway_begin";
  static constexpr const char* connect_gateway_success = "connect_gateway_success";
  static constexpr const char* connect_gateway_failed = "connect_gateway_failed";
  static constexpr const char* connect_world_begin = "connect_world_begin";
  static constexpr const char* connect_world_success = "connect_world_success";
  static constexpr const char* connect_world_failed = "connect_world_failed";
  static constexpr const char* enter_game = "enter_game";
  static constexpr const char* cdn_download_failed = "cdn_download_failed";
  static constexpr const char* HostUpdateUri = "/auth/checkupdate";
  static constexpr const char* HostLoginUri = "/auth/loginbyhalvorn";
  static constexpr const char* HostLoginUriGM = "/auth/loginbygm";
  static constexpr const char* HostLoginUriGuest = "/auth/loginbyguest";

  // The `Tag` of the host configuration's entry (HostConfig.GetHostConfigData); none without an
  // entry. Set by the gate side; unset means no entry.
  static inline std::function<std::optional<std::string>()> HostTag;

  static bool NeedProcess();
  static void TrackEvent(const std::string& key, const std::string& value);
  static void Start();
  static void TrackBegin();
  static void Filter(const std::string& eventName);
  static void TrackEnterGame();
  static void TrackPostEvent(Halvorn::ConnState state, const std::string& url, const std::string& message);
  static void TrackSocketEvent(Halvorn::ConnState state, const std::string& host, int32_t port,
                               const std::string& message);
  static void TrackDownloadEvent(Halvorn::ConnState state, const std::string& url, const std::string& message);

  static bool Finished() { return _finished; }

 private:
  static std::string Tag();
  static inline bool _finished = false;
};

}  // namespace halvornsdk
