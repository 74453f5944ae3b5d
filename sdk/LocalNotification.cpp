/*
 * Schedules and cancels Android notifications through static calls on a Java manager class, which
 * is looked up by name for each call. Scheduling first fills a Java action object through its
 * setters, then passes its handle along with the other values. The caller chooses the id, and the
 * same id cancels the notification later; no list of pending ones is kept here.
 */
#include "sdk/LocalNotification.h"

#include <cmath>

#include "platform/android/JavaBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace halvornsdk {

namespace {
Android::AndroidJavaClass Manager() { return Android::AndroidJavaClass(LocalNotification::fullClassName); }

Android::JavaValue Text(const std::optional<std::string>& s) {
  if (s) return *s;
  // An unset optional goes over as an empty value, which stays distinct from an empty string.
  return std::monostate{};
}
}  // namespace

LocalNotification::Action::Action(std::string identifier, std::string title, const Engine::Component* handler)
    : Identifier(std::move(identifier)), Title(std::move(title)) {
  // Without a handler, or with one that has no scene object, both target fields stay unset.
  if (handler && handler->gameObject()) {
    TargetObject = handler->gameObject()->name;
    HandlerMethod = "OnAction";
  }
}

LocalNotification::Color32 LocalNotification::Color32::From(const Engine::Color& c) {
  // NaN reads as 0: clamping leaves it NaN, and casting NaN to a byte is undefined.
  auto byte = [](float v) {
    // For example 0.5 gives 127.5, which rounds to the even 128; 1.7 is clamped to 1 and gives
    // 255.
    return static_cast<uint8_t>(std::isnan(v) ? 0.f : std::nearbyint(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

int32_t LocalNotification::SendNotification(int32_t id, int64_t delayMs, const std::string& title,
                                            const std::string& message, const std::string& subMsg,
                                            const std::string& img, Color32 bgColor, bool sound, bool vibrate,
                                            bool lights, const std::string& bigIcon, const std::string& minIcon,
                                            const std::string& soundName, const std::string& channel,
                                            const Action& action) {
  Android::AndroidJavaObject a(actionClassName, {});
  a.Call("setIdentifier", {action.Identifier});
  a.Call("setTitle", {action.Title});
  a.Call("setIcon", {Text(action.Icon)});
  a.Call("setForeground", {action.Foreground});
  a.Call("setTargetGameObject", {Text(action.TargetObject)});
  a.Call("setHandlerMethod", {Text(action.HandlerMethod)});
  // Packs red, green and blue into one integer and leaves alpha out: 255, 128, 0 gives 16711680 +
  // 32768 + 0 = 16744448.
  const int32_t color = bgColor.r * 65536 + bgColor.g * 256 + bgColor.b;
  Manager().CallStatic("SetNotification",
                       {id, delayMs, title, message, subMsg, img, std::string(), int32_t{sound ? 1 : 0}, soundName,
                        int32_t{vibrate ? 1 : 0}, int32_t{lights ? 1 : 0}, bigIcon, minIcon, color,
                        Engine::Application::identifier, channel, a.handle()});
  return id;
}

void LocalNotification::CancelNotification(int32_t id) { Manager().CallStatic("CancelPendingNotification", {id}); }

int32_t LocalNotification::GetImgId(const std::string& img) { return Manager().CallStatic<int32_t>("GetImgId", {img}); }

void LocalNotification::OpenPanelCallback() { Manager().CallStatic("CallLuaFun", {}); }

}  // namespace halvornsdk
