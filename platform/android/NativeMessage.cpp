/*
 * Finds a scene object by name and offers the message to each of its components, counting those
 * that accept it.
 */
#include "platform/android/NativeMessage.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"

namespace Android {

int NativeMessage::Send(const std::string& objectName, const std::string& method, const std::string& message) {
  Engine::GameObject* target = objectName.empty() ? nullptr : Engine::GameObject::Find(objectName);
  if (!target) {
    Engine::EngineLog::LogWarning("SendMessage: object " + objectName + " not found!");
    return 0;
  }
  int taken = 0;
  for (Engine::Component* c : target->GetAllComponents()) {
    // The cast gives null for components that do not implement the receiver interface. An
    // acceptance does not end the loop, so later components are still offered the message.
    auto* receiver = dynamic_cast<NativeMessageReceiver*>(c);
    if (receiver && receiver->OnNativeMessage(method, message)) ++taken;
  }
  if (!taken) Engine::EngineLog::LogWarning("SendMessage " + method + " has no receiver on " + objectName + "!");
  return taken;
}

}  // namespace Android
