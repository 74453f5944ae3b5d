#pragma once
// The Android local-notification plugin, reached through the Java bridge: static calls on its
// manager class, and one instance of its action class per notification saying which scene
// object and operation a tap reaches. Errors of the Java calls are raised to the caller. Main
// thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Color.h"

namespace Engine {
class Component;
}

namespace halvornsdk {

class LocalNotification {
 public:
  static inline std::string fullClassName = "com.halvorn.notification.LocalNotificationManager";
  static inline std::string actionClassName = "com.halvorn.notification.NotificationAction";

  // A tap action: the plugin calls HandlerMethod on the scene object TargetObject with Identifier.
  struct Action {
    std::string Identifier;
    std::string Title;
    std::optional<std::string> Icon;
    bool Foreground = true;
    std::optional<std::string> TargetObject;
    std::optional<std::string> HandlerMethod;

    Action(std::string identifier, std::string title, const Engine::Component* handler);
  };

  // A colour as bytes.
  struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    // Each channel clamped to 0-1, times 255, to the nearest integer (halves to even).
    static Color32 From(const Engine::Color& c);
  };

  // Schedules one notification; returns its id.
  static int32_t SendNotification(int32_t id, int64_t delayMs, const std::string& title, const std::string& message,
                                  const std::string& subMsg, const std::string& img, Color32 bgColor, bool sound,
                                  bool vibrate, bool lights, const std::string& bigIcon, const std::string& minIcon,
                                  const std::string& soundName, const std::string& channel, const Action& action);
  static void CancelNotification(int32_t id);
  // The app's resource id of an image.
  static int32_t GetImgId(const std::string& img);
  static void OpenPanelCallback();
};

}  // namespace halvornsdk
