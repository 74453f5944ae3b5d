/*
 * Turns start, request, socket and download state changes into analytics events whose keys begin
 * with the host tag. The Track methods pick a key and TrackEvent does the sending, dropping the
 * event when the tag is empty. The shared _finished flag ends the wait for the enter-game event:
 * entering, a failed recognised request or a failed or lost connection sets it, and Start clears
 * it. It guards only that event, so later request and socket events are still sent.
 */
#include "sdk/AFHostProcess.h"

#include "core/Log.h"
#include "core/Redaction.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

using Halvorn::ConnState;

std::string AFHostProcess::Tag() {
  // Calling an empty std::function would throw, hence the test. No hook, no entry and an empty tag
  // all come out as an empty string.
  if (!HostTag) return {};
  return HostTag().value_or("");
}

bool AFHostProcess::NeedProcess() { return !Tag().empty(); }

void AFHostProcess::TrackEvent(const std::string& key, const std::string& value) {
  const std::string tag = Tag();
  if (tag.empty()) return;
  // Tag "abc" with key start_game gives abc_start_game.
  const std::string eventKey = tag + "_" + key;
  Halvorn::Log::Info("[HostConfig] " + tag + " " + eventKey + " " + value);
  InitSdk::AFTrackGameEvent(tag, eventKey, value);
}

void AFHostProcess::Start() {
  _finished = false;
  TrackBegin();
}

void AFHostProcess::TrackBegin() {
  if (NeedProcess()) TrackEvent(start_game, "");
}

void AFHostProcess::Filter(const std::string& eventName) {
  if (!_finished && eventName == "enter_game_scene") TrackEnterGame();
}

void AFHostProcess::TrackEnterGame() {
  if (_finished) return;
  // Set even when there is no tag to send under, so a second call does nothing until Start.
  _finished = true;
  TrackEvent(enter_game, "");
}

void AFHostProcess::TrackPostEvent(ConnState state, const std::string& url, const std::string&) {
  const char* begin = nullptr;
  const char* success = nullptr;
  const char* failed = nullptr;
  // The first match wins, and each branch sets the three keys together. Other URLs return before
  // the switch, so their failure leaves _finished alone.
  if (url.find(HostUpdateUri) != std::string::npos) {
    begin = check_update_begin, success = check_update_success, failed = check_update_failed;
  } else if (url.find("version_list") != std::string::npos) {
    begin = check_versionlist_begin, success = check_versionlist_success, failed = check_versionlist_failed;
  } else if (url.find(HostLoginUri) != std::string::npos || url.find(HostLoginUriGM) != std::string::npos ||
             url.find(HostLoginUriGuest) != std::string::npos) {
    begin = connect_gateway_begin, success = connect_gateway_success, failed = connect_gateway_failed;
  } else {
    return;
  }
  // The query string may carry a session or token.
  const std::string shown = Halvorn::Redaction::Url(url);
  switch (state) {
    case ConnState::PostBegin:
      TrackEvent(begin, shown);
      break;
    case ConnState::PostSuccess:
      TrackEvent(success, shown);
      break;
    case ConnState::PostFailed:
      TrackEvent(failed, shown);
      _finished = true;
      break;
    default:
      break;
  }
}

void AFHostProcess::TrackSocketEvent(ConnState state, const std::string& host, int32_t port, const std::string&) {
  const std::string value = host + ":" + std::to_string(port);
  switch (state) {
    case ConnState::ConnectBegin:
      TrackEvent(connect_world_begin, value);
      break;
    case ConnState::Connected:
      TrackEvent(connect_world_success, value);
      break;
    case ConnState::ConnectFailed:
      TrackEvent(connect_world_failed, value);
      _finished = true;
      break;
    // A drop sends no event but still ends the wait for enter_game.
    case ConnState::Disconnected:
      _finished = true;
      break;
    default:
      break;
  }
}

void AFHostProcess::TrackDownloadEvent(ConnState state, const std::string& url, const std::string&) {
  if (state == ConnState::DownloadFailed) TrackEvent(cdn_download_failed, Halvorn::Redaction::Url(url));
}

}  // namespace halvornsdk
