/*
 * Turns game event names and network error types into login steps through one shared table, and
 * reports them as login_process events with a JSON body. Both filters end in Send, which adds to
 * the set of steps already sent, so an event and an error that map to the same step give one
 * report between them. Whichever comes first decides the body: a network error adds the url,
 * description, code and parameters, a game event gives the step alone. Names absent from the table
 * are ignored.
 */
#include "sdk/AFLoginProcess.h"

#include "sdk/AFEventFilter.h"
#include "sdk/HalvornSDK.h"

namespace halvornsdk {

const std::map<std::string, std::string> AFLoginProcess::_loginProcessMapper = {
    {"check_update_failed", check_update_fail},
    {"request_version_list_failed", resource_decompression_fail},
    {"download_hotupdate_failed", resource_update_fail},
    {"connect_world_failed", connect_world_fail},
    {"connect_game_failed", connect_game_fail},
    {"socket_failed", tcp_disconnect},
    {"login_sdk_begin", login_sdk_begin},
    {"loginfailed", login_sdk_fail},
    {"login_sdk_end", login_sdk_end},
    {"check_update_begin", check_update_begin},
    {"check_update_end", check_update_end},
    {"resource_update_begin", resource_update_begin},
    {"resource_update_end", resource_update_end},
    {"connect_gate_begin", connect_world_request},
    {"connect_game_server_begin", connect_game_request},
    {"enter_game_scene", enter_game_scene},
};

void AFLoginProcess::Send(const std::string& step, const std::string& attributes) {
  if (_reportedEvent.count(step)) return;
  HalvornSDK::getInstance().trackEventMoreAttribute(login_process,
                                                    AFEventFilter::GetInstance().Process(login_process, attributes));
  // Marked after the tracking call, so a step whose call throws stays unmarked and can be sent
  // again.
  _reportedEvent.insert(step);
}

void AFLoginProcess::FilterLoginProcessFromGameEvent(const std::string& eventName) {
  auto it = _loginProcessMapper.find(eventName);
  if (it != _loginProcessMapper.end()) TrackLoginProcessFromGameEvent(it->second);
}

void AFLoginProcess::FilterLoginProcessFromNetworkError(const std::string& errorType, const std::string& failedUrl,
                                                        const std::string& detail, const std::string& failedCodeStatus,
                                                        const std::string& requestParams) {
  auto it = _loginProcessMapper.find(errorType);
  if (it == _loginProcessMapper.end() || _reportedEvent.count(it->second)) return;
  AFJson o;
  o["step"] = it->second;
  o["failed_url"] = failedUrl;
  o["failed_description"] = detail;
  o["failed_code"] = failedCodeStatus;
  o["failed_url_parameter"] = requestParams;
  // The replace handler turns invalid UTF-8 in the error texts into U+FFFD, where the default
  // handler would throw.
  Send(it->second, o.dump(-1, ' ', false, AFJson::error_handler_t::replace));
}

void AFLoginProcess::TrackLoginProcessFromGameEvent(const std::string& step) {
  if (_reportedEvent.count(step)) return;
  AFJson o;
  o["step"] = step;
  Send(step, o.dump(-1, ' ', false, AFJson::error_handler_t::replace));
}

}  // namespace halvornsdk
