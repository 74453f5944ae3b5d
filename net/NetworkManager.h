#pragma once
// The component through which Lua uses the game-server connection. It sits on a scene object
// that exists from start-up (the host adds it) and lives as long as the app. ConnectServer binds
// the Lua module "Net/Network" and connects; each frame, while the module is bound, the
// component drains the two queues the socket's I/O thread fills: connection events first
// ("OnConnect" / "OnDisconnect"), then messages ("OnSocket"), each handler called with the
// module table first. A handler that raises loses only the entry it was given; the rest wait
// for the next frame. Every connection state goes to the analytics hooks (NetAnalytics).
//
// Threads: the two queues and NoEncrypt are shared with the I/O thread; everything else is main
// thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/ConcurrentQueue.h"
#include "net/ConnEvent.h"
#include "net/Message.h"
#include "net/SocketClient.h"
#include "platform/engine/Component.h"
#include "platform/lua/Function.h"
#include "platform/lua/Table.h"

namespace Halvorn {

class NetworkManager : public Engine::Component {
 public:
  static inline Engine::Ref<NetworkManager> Instance;

  static inline ConcurrentQueue<Message> mEvents;
  // Bytes of received messages that may wait for the main thread; a frame that would pass it is
  // a frame error and closes the connection.
  static constexpr size_t kMaxQueuedBytes = size_t{128} << 20;
  static inline ConcurrentQueue<ConnEvent> mConnEvents;
  // When false, received payloads go through the native transform before anything else.
  static inline std::atomic<bool> NoEncrypt{true};

  static constexpr const char* CheckUpdateUri = "/auth/checkupdate";
  static constexpr const char* GatewayLoginUri = "/auth/loginbyhalvorn";

  // --- Socket ---
  // Imports "Net/Network" (which must be a table, else std::runtime_error and nothing connects),
  // keeps its three handlers and starts the connect.
  void ConnectServer(const std::string& host, int32_t port);
  void SendMessage(std::string_view body, std::string_view name, int32_t reqId);
  void ReConnect();
  bool IsConnected();
  // Closes with a Disconnected event.
  void Close();
  SocketClient& socketClient();

  static void DisposeLuaTable();
  static bool HasLuaTable() { return _luaTable.has_value(); }
  static void CleanNetEvents();
  static void AddConnEvent(ConnEvent e) { mConnEvents.Enqueue(e); }
  static void AddEvent(int32_t packetId, std::string name, int32_t reqId, std::string body) {
    mEvents.Enqueue(Message(packetId, std::move(name), reqId, std::move(body)));
  }
  // True unless the platform reports the internet as not reachable.
  static bool HaveNetwork();

  // --- Values Lua reads and writes ---
  int32_t timeout = 10;  // seconds, of the form POST
  float delay = 0;
  float delay_range = 0;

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

  // The shape of a gate reply; declared for callers, never filled here.
  struct UploadHeadRequestData {
    int32_t code = 0;
    std::string message;
    std::string data;
  };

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
  // The text with its credentials masked, as every log line and report shows it (Redaction::Text).
  static std::string MaskCredentials(const std::string& text);
  // ---- end of the HTTP helpers ----

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Delivers queued entries until the queues are empty or a handler raises.
  void DrainEvents();
  void ReportConnEvent(ConnEvent e);

  std::unique_ptr<SocketClient> socket;
  std::string _host;
  int32_t _port = 0;
  bool _beginConnect = false;

  // The bound module; static because the restart drops it without a component at hand.
  static inline std::optional<Lua::Table> _luaTable;
  static inline Lua::Function _onSocketFunc;
  static inline Lua::Function _onConnectFunc;
  static inline Lua::Function _onDisconnectFunc;
};

// Installs the Lua surface (Halvorn.NetworkManager, Halvorn.ConnEvent, the byte buffer) and the
// component's type name; once per process.
void RegisterNetworkManagerLua();

}  // namespace Halvorn
