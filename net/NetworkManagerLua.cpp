// Lua surface of the network manager's socket side: Halvorn.NetworkManager and Halvorn.ConnEvent.
// The component comes from AddComponent("Halvorn.NetworkManager"), so Lua gets no constructor;
// bodies are Lua strings.
#include <mutex>

#include "net/ByteBuffer.h"
#include "net/NetworkManager.h"
#include "net/NetworkManagerHttpLua.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// The once flag makes a repeated call do nothing. If a step in the body throws, the flag stays
// unset, so the next call runs the whole registration again from its first line.
void RegisterNetworkManagerLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterByteBufferLua();
    Engine::ComponentRegistry::Register<NetworkManager>("Halvorn.NetworkManager");
    // The numbers are written out here and not taken from the C++ enum, so a change to ConnEvent
    // has to be repeated in this list.
    Lua::Enum<ConnEvent>("Halvorn.ConnEvent", {{"Connected", 0}, {"Disconnected", 1}});
    Lua::Class<NetworkManager> cls("Halvorn.NetworkManager");
    // Properties given one function can only be read from Lua. NoEncrypt is atomic because the
    // socket's I/O thread loads it for each receive, so a value set from Lua applies from the next
    // receive on.
    cls.Base<Engine::Component>()
        .StaticProperty("Instance", [] { return NetworkManager::Instance.Get(); },
                        [](NetworkManager* m) { NetworkManager::Instance = m; })
        .StaticProperty("NoEncrypt", [] { return NetworkManager::NoEncrypt.load(); },
                        [](bool v) { NetworkManager::NoEncrypt = v; })
        .StaticProperty("CheckUpdateUri", [] { return std::string(NetworkManager::CheckUpdateUri); })
        .StaticProperty("GatewayLoginUri", [] { return std::string(NetworkManager::GatewayLoginUri); })
        .Field("timeout", &NetworkManager::timeout)
        .Field("delay", &NetworkManager::delay)
        .Field("delay_range", &NetworkManager::delay_range)
        .Method("ConnectServer", &NetworkManager::ConnectServer)
        .Method("SendMessage", [](NetworkManager& m, const std::string& body, const std::string& name, int32_t reqId) {
          m.SendMessage(body, name, reqId);
        })
        .Method("ReConnect", &NetworkManager::ReConnect)
        .Method("IsConnected", &NetworkManager::IsConnected)
        .Method("Close", &NetworkManager::Close)
        .StaticMethod("DisposeLuaTable", &NetworkManager::DisposeLuaTable)
        .StaticMethod("CleanNetEvents", &NetworkManager::CleanNetEvents)
        .StaticMethod("AddConnEvent", &NetworkManager::AddConnEvent)
        .StaticMethod("AddEvent", [](int32_t packetId, const std::string& name, int32_t reqId, const std::string& body) {
          // Here the body comes last, while SendMessage takes it first.
          NetworkManager::AddEvent(packetId, name, reqId, body);
        })
        .StaticMethod("HaveNetwork", &NetworkManager::HaveNetwork);
    // Takes the same cls object, so the HTTP members join this class, and under the same once
    // flag.
    RegisterNetworkManagerHttpLua(cls);
  });
}

}  // namespace Halvorn
