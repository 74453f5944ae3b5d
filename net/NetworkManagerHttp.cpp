// The HTTP side of NetworkManager: the four request forms, their analytics reports, and the DNS,
// ping and speed diagnostics. Requests and callbacks run on the main thread; only the transfer,
// the host lookup and the ICMP echo run elsewhere.
#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <arpa/inet.h>

#include "core/Log.h"
#include "core/Redaction.h"
#include "net/DNSCache.h"
#include "net/NetAnalytics.h"
#include "net/NetworkManager.h"
#include "net/Ping.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Task.h"
#include "platform/net/WebRequest.h"

namespace Halvorn {

namespace {

using Engine::WebRequest;
using Outcome = WebRequest::Outcome;

bool Failed(const Outcome& o) { return o.result != WebRequest::Result::Success; }

// Sends the request and resumes on the main thread with its outcome.
Engine::Task<Outcome> Exchange(std::shared_ptr<WebRequest> request) {
  Engine::TaskCompletionSource<Outcome> done;
  request->Send([done](const Outcome& o) mutable { done.TrySetResult(o); });
  co_return co_await done.Task();
}

// A callback that raises must not take the request's other reports with it.
template <class F, class... A>
void Call(const F& callback, const char* what, A&&... args) {
  if (!callback) return;
  try {
    callback(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    Log::Error("NetworkManager {0} callback failed: {1}", what, e.what());
  }
}

std::string ErrorText(const Outcome& o) {
  return o.error.empty() ? "http error: " + std::to_string(o.responseCode) : o.error;
}

std::shared_ptr<WebRequest> MakeRequest(const std::string& url, int32_t timeoutSeconds) {
  auto request = std::make_shared<WebRequest>(url);
  if (timeoutSeconds > 0) request->SetTimeout(timeoutSeconds);
  return request;
}

std::vector<std::pair<std::string, std::string>> FormFields(const std::string& form) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start <= form.size()) {
    size_t end = form.find('&', start);
    if (end == std::string::npos) end = form.size();
    const std::string pair = form.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    std::string value;
    if (eq != std::string::npos) value = pair.substr(eq + 1, pair.find('=', eq + 1) - eq - 1);
    fields.emplace_back(name, value);
  }
  return fields;
}

// Post and Get: callback first, then the reports.
Engine::Task<void> PlainRequest(std::shared_ptr<WebRequest> request, NetworkManager::ErrorTextCallback callback) {
  const std::string url = NetworkManager::MaskCredentials(request->url());  // as analytics and the log see it
  NetAnalytics::TrackPostState(ConnState::PostBegin, url, "");
  const Outcome o = co_await Exchange(request);
  if (Failed(o)) {
    Engine::EngineLog::LogError(url + ": " + o.error);
    Call(callback, "request", o.error, o.body);
    NetAnalytics::TrackPostState(ConnState::PostFailed, url, "");
    NetworkManager::AFTrackRequestError(url, o.error, o.responseCode, "");
  } else {
    NetAnalytics::TrackPostState(ConnState::PostSuccess, url, "");
    Call(callback, "request", std::string(), o.body);
  }
}

std::shared_ptr<WebRequest> JsonRequest(const std::string& url, const std::string& json, int32_t timeoutSeconds) {
  auto request = MakeRequest(url, timeoutSeconds);
  request->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
  request->SetPostBody(json);  // an empty text sends an empty body
  return request;
}

// The JSON forms: reports first, then the callback with (error, text, status).
Engine::Task<void> JsonExchange(std::shared_ptr<WebRequest> request, std::string json, bool withState,
                                NetworkManager::ErrorTextStatusCallback callback) {
  const std::string url = NetworkManager::MaskCredentials(request->url());  // as analytics and the log see it
  NetAnalytics::TrackPostState(ConnState::PostBegin, url, "");
  const Outcome o = co_await Exchange(request);
  if (!Failed(o)) {
    NetAnalytics::TrackPostState(ConnState::PostSuccess, url, "");
    Call(callback, "post", std::string(), o.body, static_cast<int64_t>(o.responseCode));
    co_return;
  }
  if (withState)
    Log::Info("NetworkManager post err, url: {0}, code: {1}, err: {2}, network error {3}", url, o.responseCode,
              o.error, o.result == WebRequest::Result::ConnectionError ? "True" : "False");
  else
    Log::Info("NetworkManager post err, url: {0}, code: {1}, err: {2}", url, o.responseCode, o.error);
  NetAnalytics::TrackPostState(ConnState::PostFailed, url, "");
  NetworkManager::AFTrackRequestError(url, o.error, o.responseCode, json);
  Call(callback, "post", ErrorText(o), o.body, static_cast<int64_t>(o.responseCode));
}

}  // namespace

void NetworkManager::Post(const std::string& url, const std::string& form, ErrorTextCallback callback) {
  auto request = MakeRequest(url, timeout);
  request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request->SetPostBody(WebRequest::FormEncode(FormFields(form)));
  PlainRequest(request, std::move(callback)).Forget();
}

void NetworkManager::Get(const std::string& url, ErrorTextCallback callback, int32_t timeoutSeconds) {
  PlainRequest(MakeRequest(url, timeoutSeconds), std::move(callback)).Forget();
}

void NetworkManager::PostJson(const std::string& url, const std::string& json, ErrorTextCallback callback,
                              int32_t timeoutSeconds) {
  ErrorTextStatusCallback withStatus;
  if (callback)
    withStatus = [callback = std::move(callback)](const std::string& e, const std::string& t, int64_t) { callback(e, t); };
  JsonExchange(JsonRequest(url, json, timeoutSeconds), json, false, std::move(withStatus)).Forget();
}

void NetworkManager::PostJsonWithStateCode(const std::string& url, const std::string& json,
                                           ErrorTextStatusCallback callback, int32_t timeoutSeconds) {
  JsonExchange(JsonRequest(url, json, timeoutSeconds), json, true, std::move(callback)).Forget();
}

void NetworkManager::AFTrackRequestError(const std::string& url, const std::string& error, int64_t status,
                                         const std::string& parameters) {
  const char* type = nullptr;
  if (url.find(CheckUpdateUri) != std::string::npos) type = "check_update_failed";
  else if (url.find(GatewayLoginUri) != std::string::npos) type = "connect_world_failed";
  else if (url.find("version_list") != std::string::npos) type = "request_version_list_failed";
  if (!type) return;
  NetAnalytics::TrackNetworkError(type, MaskCredentials(url), error, std::to_string(status), MaskCredentials(parameters),
                                  "");
}

void NetworkManager::DNSParseAddressAsync(const std::string& domain, ErrorTextCallback callback) {
  if (auto cached = DNSCache::Find(domain)) {
    Call(callback, "DNS", std::string(), *cached);
    return;
  }
  [](std::string domain, ErrorTextCallback callback) -> Engine::Task<void> {
    auto lookup = std::async(std::launch::async, [domain] { return DNSCache::Lookup(domain); });
    while (lookup.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await Engine::DelayFrame(1);
    std::string text;
    try {
      text = lookup.get();
    } catch (const std::exception& e) {
      Call(callback, "DNS", std::string(e.what()), std::string());
      co_return;
    }
    DNSCache::Store(domain, text);
    Call(callback, "DNS", std::string(), text);
  }(domain, std::move(callback)).Forget();
}

void NetworkManager::PingAddressAsync(const std::string& domain, ResultCallback callback) {
  [](std::string domain, ResultCallback callback) -> Engine::Task<void> {
    auto echo = std::async(std::launch::async, [domain] { return Ping::Send(domain, 5000); });
    while (echo.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await Engine::DelayFrame(1);
    const PingReply reply = echo.get();
    if (!reply.error.empty()) Call(callback, "ping", reply.error, std::string(), 0);
    else if (reply.status != "Success") Call(callback, "ping", reply.status, std::string(), 0);
    else Call(callback, "ping", std::string(), reply.address, reply.roundTripMs);
  }(domain, std::move(callback)).Forget();
}

void NetworkManager::SpeedTest(const std::string& url, ResultCallback callback) {
  if (url.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  PlainRequest(MakeRequest(url, 5), [start, callback = std::move(callback)](const std::string& e, const std::string& t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (callback) callback(e, t, static_cast<int32_t>(ms.count()));
  }).Forget();
}

std::string NetworkManager::GetLocalIPAddress() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return "";
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  return text;
}

void NetworkManager::ClearDNSCache() { DNSCache::Clear(); }

int32_t NetworkManager::GetDNSCacheCount() { return DNSCache::Count(); }

std::string NetworkManager::MaskCredentials(const std::string& text) { return Redaction::Text(text); }

}  // namespace Halvorn
