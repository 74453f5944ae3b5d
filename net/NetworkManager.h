#pragma once
// The socket client's main-thread side. Until the socket client is built it only holds the Lua
// module table that the soft restart drops.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/lua/Table.h"


namespace Halvorn {

class NetworkManager {
 public:
  // Drops the Lua module table and the three cached Lua functions.
  static void DisposeLuaTable();
  static bool HasLuaTable() { return luaTable_.has_value(); }
  static void SetLuaTable(Lua::Table table) { luaTable_ = std::move(table); }

  // ---- HTTP helpers, DNS cache and ping (NetworkManagerHttp.cpp) ----
  // Each request returns at once and calls its callback exactly once, later, on the main thread;
  // the error text is empty on success. A request has failed on an HTTP status of 400 or more, a
  // connection error (time-outs and refused certificates included) or a data-processing error.
  // A time-out of 0 means none. Every request is reported to analytics (NetAnalytics); request
  // parameters and URLs go there and to the log with credentials masked.
  using ErrorTextCallback = std::function<void(const std::string& error, const std::string& text)>;
  using ErrorTextStatusCallback =
      std::function<void(const std::string& error, const std::string& text, int64_t status)>;
  using ResultCallback = std::function<void(const std::string& error, const std::string& result, int32_t value)>;

  static constexpr const char* CheckUpdateUri = "/auth/checkupdate";
  static constexpr const char* GatewayLoginUri = "/auth/loginbyhalvorn";
  // The shape of a gate reply; declared for callers, never filled here.
  struct UploadHeadRequestData {
    int32_t code = 0;
    std::string message;
    std::string data;
  };

  int32_t timeout = 10;  // seconds, of Post

  // A form POST of "a=1&b=2" (further "=" pieces of a pair are dropped; a pair without "=" sends
  // an empty value).
  void Post(const std::string& url, const std::string& form, ErrorTextCallback callback);
  void Get(const std::string& url, ErrorTextCallback callback, int32_t timeoutSeconds);
  // A POST of the JSON text (no body when it is empty), "Content-Type: application/json;charset=utf-8".
  void PostJson(const std::string& url, const std::string& json, ErrorTextCallback callback, int32_t timeoutSeconds);
  void PostJsonWithStateCode(const std::string& url, const std::string& json, ErrorTextStatusCallback callback,
                             int32_t timeoutSeconds);

  // Reports a failed request of a known gate route or version list as AFTrackNetworkError.
  static void AFTrackRequestError(const std::string& url, const std::string& error, int64_t status,
                                  const std::string& parameters);
  // A cached host lookup: a cached domain answers within the call; the addresses come one per
  // line, each followed by "\n". Lookups that find nothing are not cached.
  static void DNSParseAddressAsync(const std::string& domain, ErrorTextCallback callback);
  // One ICMP echo (5 s time-out): ("", replying address, round trip in ms), or an error.
  static void PingAddressAsync(const std::string& domain, ResultCallback callback);
  // A timed GET (5 s time-out): (error, body, elapsed ms). Nothing at all for an empty url.
  static void SpeedTest(const std::string& url, ResultCallback callback);
  static std::string GetLocalIPAddress();
  static void ClearDNSCache();
  static int32_t GetDNSCacheCount();
  // The text with the values of credential-like keys (token, password, secret, sign, session,
  // credential, auth) replaced by "***": JSON members, form pairs and URL query pairs.
  static std::string MaskCredentials(const std::string& text);
  // ---- end of the HTTP helpers ----

 private:
  static inline std::optional<Lua::Table> luaTable_;
};

}  // namespace Halvorn
