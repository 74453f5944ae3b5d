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
