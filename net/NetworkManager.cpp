#include "net/NetworkManager.h"

#include <stdexcept>

#include "core/Log.h"
#include "luaenv/LuaModule.h"
#include "net/NetAnalytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {

void NetworkManager::Awake() {
  Instance = this;
  socketClient();
}

SocketClient& NetworkManager::socketClient() {
  if (!socket) socket = std::make_unique<SocketClient>();
  return *socket;
}

void NetworkManager::ConnectServer(const std::string& host, int32_t port) {
  _luaTable.reset();
  Lua::Value module = LuaModule::Instance().Import("Net/Network");
  if (!module.Is<Lua::Table>()) throw std::runtime_error("NetworkManager.ConnectServer: the Lua module \"Net/Network\" is not a table");
  _luaTable = module.As<Lua::Table>();
  _onSocketFunc = _luaTable->Get<std::optional<Lua::Function>>("OnSocket").value_or(Lua::Function());
  _onConnectFunc = _luaTable->Get<std::optional<Lua::Function>>("OnConnect").value_or(Lua::Function());
  _onDisconnectFunc = _luaTable->Get<std::optional<Lua::Function>>("OnDisconnect").value_or(Lua::Function());
  _host = host;
  _port = port;
  _beginConnect = true;
  NetAnalytics::TrackSocketState(ConnState::ConnectBegin, host, port, "");
  socketClient().ConnectServer(host, port);
}

void NetworkManager::SendMessage(std::string_view body, std::string_view name, int32_t reqId) {
  socketClient().WriteMessage(body, name, reqId);
}

void NetworkManager::ReConnect() { socketClient().Reconnect(); }

bool NetworkManager::IsConnected() { return socketClient().IsConnected(); }

void NetworkManager::Close() {
  socketClient().Close(true);
  Engine::EngineLog::LogDebug("=================Close  socket  =================");
}

void NetworkManager::DisposeLuaTable() {
  _onSocketFunc = {};
  _onConnectFunc = {};
  _onDisconnectFunc = {};
  _luaTable.reset();
}

void NetworkManager::CleanNetEvents() {
  mEvents.Clear();
  mConnEvents.Clear();
}

bool NetworkManager::HaveNetwork() {
  return Engine::Application::internetReachability != Engine::NetworkReachability::NotReachable;
}

void NetworkManager::Update() {
  if (!_luaTable) return;
  try {
    DrainEvents();
  } catch (const std::exception& e) {
    Log::Error("NetworkManager: a Lua handler failed: {0}", std::string(e.what()));
  }
}

void NetworkManager::ReportConnEvent(ConnEvent e) {
  const std::string name = _host + ":" + std::to_string(_port);
  if (e == ConnEvent::Connected) {
    NetAnalytics::TrackSocketState(ConnState::Connected, _host, _port, "");
  } else if (_beginConnect) {
    NetAnalytics::TrackSocketState(ConnState::ConnectFailed, _host, _port, "");
    NetAnalytics::TrackSocketError("connect_game_failed", name, "socketClient.ConnectServer failed.", "");
  } else {
    NetAnalytics::TrackSocketState(ConnState::Disconnected, _host, _port, "");
    NetAnalytics::TrackSocketError("socket_failed", name, "socketClient Disconnected.", "");
  }
}

void NetworkManager::DrainEvents() {
  // The entry is taken off its queue before its handler runs, so a handler that raises loses
  // only that one.
  while (auto e = mConnEvents.TryDequeue()) {
    if (*e != ConnEvent::Connected && *e != ConnEvent::Disconnected) continue;
    ReportConnEvent(*e);
    _beginConnect = false;
    const Lua::Function& handler = *e == ConnEvent::Connected ? _onConnectFunc : _onDisconnectFunc;
    if (!handler.IsNil()) handler.Call<void>(*_luaTable);
    if (!_luaTable) return;  // a handler disposed the module
  }
  while (auto m = mEvents.TryDequeue()) {
    if (_onSocketFunc.IsNil()) continue;
    _onSocketFunc.Call<void>(*_luaTable, m->PacketId, m->MsgName, m->ReqId, m->Data);
    if (!_luaTable) return;
  }
}

void NetworkManager::OnDestroy() {
  if (socket) socket->Close(true);
  Engine::EngineLog::LogDebug("~NetworkManager was destroy");
  socket.reset();
  if (Instance.Get() == this) Instance = nullptr;
}

}  // namespace Halvorn
