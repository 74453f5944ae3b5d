#pragma once
// The Lua-facing side of local notifications: schedules and cancels them through the plugin
// (LocalNotification) and turns a tap into the Lua event "ClickNotify" with the identifier given
// when it was scheduled. The plugin reaches it by the engine message "OnAction" to its scene
// object; "SetToken" raises the push-token event. Scheduled notifications live in the plugin and
// the system, not here: Lua chooses the ids and cancels by id. Main thread only.
#include <cstdint>
#include <string>

#include "platform/android/NativeMessage.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace halvornsdk {

class NotifyMgr : public Engine::Component, public Android::NativeMessageReceiver {
 public:
  static inline Engine::Ref<NotifyMgr> Instance;

  void OnAction(const std::string& info);
  void SetToken(const std::string& token);
  void StartCall();
  void SendNotify(int32_t id, int64_t delay, const std::string& title, const std::string& content,
                  const std::string& subMsg, const Engine::Color& bgColor, const std::string& bigIcon,
                  const std::string& minIcon, const std::string& soundName, const std::string& info);
  void StopNotify(int32_t id);
  int32_t GetImgId(const std::string& img);
  void RegisterForNotifications();
  void CleanNotification();

  bool OnNativeMessage(const std::string& method, const std::string& message) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnDestroy() override;
};

}  // namespace halvornsdk
