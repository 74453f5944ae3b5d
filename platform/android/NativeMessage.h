#pragma once
// How the native side reaches the game: a message with one text to a scene object by name (the
// engine's "send message to object"). Every component of the first active object of that name
// that takes native messages receives it. An object that does not exist, or has no receiver,
// gets nothing and the engine logs a warning, as the engine does. Main thread only.
#include <string>

namespace Android {

// Implemented by components that take native messages.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  // Returns whether the component has a method of that name.
  virtual bool OnNativeMessage(const std::string& method, const std::string& message) = 0;
};

class NativeMessage {
 public:
  // Returns the number of components that took the message.
  static int Send(const std::string& objectName, const std::string& method, const std::string& message);
};

}  // namespace Android
