#pragma once
// The local-notification plugin as tests and the sample need it: the Java manager class's static
// methods and the tap-action class, reached through the scripted native SDK's Java runtime. It
// keeps what is scheduled (by id, a new one replacing an old) and what was cancelled; nothing is
// shown. Tap(id) plays the player's tap: the action's handler method on the action's target
// scene object receives the action's identifier (NativeMessage), and the notification is gone.
// Methods check their argument count and types like a Java signature; a mismatch raises
// JavaException. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Android {

class ScriptedNotificationPlugin {
 public:
  static constexpr const char* kManagerClass = "com.halvorn.notification.LocalNotificationManager";
  static constexpr const char* kActionClass = "com.halvorn.notification.NotificationAction";
  // Resource ids handed out by "GetImgId", in the order names are first asked for.
  static constexpr int32_t kFirstImageId = 0x7f080000;

  struct Action {
    std::optional<std::string> identifier, title, icon;
    bool foreground = false;
    std::optional<std::string> targetObject, handlerMethod;
    std::vector<std::string> setters;  // the setters called, in order
  };
  struct Notification {
    int32_t id = 0;
    int64_t delayMs = 0;
    std::string title, message, subMessage, image, unused;
    int32_t sound = 0;
    std::string soundName;
    int32_t vibrate = 0, lights = 0;
    std::string bigIcon, smallIcon;
    int32_t color = 0;  // 0xRRGGBB
    std::string package, channel;
    Action action;
  };

  JavaValue CallStatic(const std::string& method, const JavaArgs& args, JavaKind kind);
  // A new action instance under the runtime's handle id.
  void NewAction(int64_t id) { actions_[id] = Action{}; }
  JavaValue CallAction(int64_t id, const std::string& method, const JavaArgs& args, JavaKind kind);
  void Release(int64_t id) { actions_.erase(id); }

  const std::map<int32_t, Notification>& Scheduled() const { return scheduled_; }
  const std::vector<int32_t>& Cancelled() const { return cancelled_; }
  int CallLuaFunCount() const { return callLuaFun_; }
  // Taps the scheduled notification `id`; returns how many components took the message (0 when
  // nothing is scheduled under that id).
  int Tap(int32_t id);
  void Reset();

 private:
  std::map<int64_t, Action> actions_;
  std::map<int32_t, Notification> scheduled_;
  std::vector<int32_t> cancelled_;
  std::map<std::string, int32_t> images_;
  int callLuaFun_ = 0;
};

}  // namespace Android
