#pragma once
// The login-step funnel: numbered steps from "1_login_sdk_begin" to "85_tcp_disconnect", sent as
// the event "login_process" at most once each per app launch, derived from analytics events and
// network error types. Main thread only.
#include <map>
#include <set>
#include <string>

namespace halvornsdk {

class AFLoginProcess {
 public:
  static constexpr const char* login_sdk_begin = "1_login_sdk_begin";
  static constexpr const char* login_sdk_fail = "5_login_sdk_fail";
  static constexpr const char* login_sdk_end = "10_login_sdk_end";
  static constexpr const char* check_update_begin = "15_check_update_begin";
  static constexpr const char* check_update_fail = "20_check_update_fail";
  static constexpr const char* check_update_end = "25_check_update_end";
  static constexpr const char* resource_decompression_begin = "30_resource_decompression_begin";
  static constexpr const char* resource_decompression_fail = "35_resource_decompression_fail";
  static constexpr const char* resource_decompression1_end = "40_resource_decompression1_end";
  static constexpr const char* resource_update_begin = "45_resource_update_begin";
  static constexpr const char* resource_update_fail = "50_resource_update_fail";
  static constexpr const char* resource_update_end = "55_resource_update_end";
  static constexpr const char* connect_world_request = "60_connect_world_request";
  static constexpr const char* connect_world_fail = "65_connect_world_fail";
  static constexpr const char* connect_game_request = "70_connect_game_request";
  static constexpr const char* connect_game_fail = "75_connect_game_fail";
  static constexpr const char* enter_game_scene = "80_enter_game_scene";
  static constexpr const char* tcp_disconnect = "85_tcp_disconnect";
  static constexpr const char* login_process = "login_process";

  // Forgets the steps sent (once per launch, when InitSdk is created).
  static void Reset() { _reportedEvent.clear(); }
  static void FilterLoginProcessFromGameEvent(const std::string& eventName);
  // The url and parameters arrive already redacted.
  static void FilterLoginProcessFromNetworkError(const std::string& errorType, const std::string& failedUrl,
                                                 const std::string& detail, const std::string& failedCodeStatus,
                                                 const std::string& requestParams);
  static void TrackLoginProcessFromGameEvent(const std::string& step);

  static const std::map<std::string, std::string>& LoginProcessMapper() { return _loginProcessMapper; }
  static const std::set<std::string>& Reported() { return _reportedEvent; }

 private:
  static void Send(const std::string& step, const std::string& attributes);
  static const std::map<std::string, std::string> _loginProcessMapper;
  static inline std::set<std::string> _reportedEvent;
};

}  // namespace halvornsdk
