/*
 * Links the local notifications to Lua in both directions. SendNotify passes its info text as the
 * action's identifier and this component as the handler, so a tap comes back with that text
 * through OnNativeMessage and OnAction and ends as the Lua event ClickNotify. Start publishes the
 * component as Instance, and OnDestroy withdraws it.
 */
#include "sdk/NotifyMgr.h"

#include "core/Log.h"
#include "luaenv/XLuaEvent.h"
#include "sdk/LocalNotification.h"

namespace halvornsdk {

void NotifyMgr::Awake() { CleanNotification(); }

void NotifyMgr::Start() {
  Instance = this;
  RegisterForNotifications();
}

void NotifyMgr::OnApplicationPause(bool pauseStatus) {
  // A false status means the app is returning to the foreground.
  if (!pauseStatus) CleanNotification();
}

void NotifyMgr::OnDestroy() {
  // The comparison keeps a newer component in place if it took over Instance before this one was
  // destroyed.
  if (Instance.Get() == this) Instance = nullptr;
}

bool NotifyMgr::OnNativeMessage(const std::string& method, const std::string& message) {
  if (method == "OnAction") {
    OnAction(message);
    return true;
  }
  if (method == "SetToken") {
    SetToken(message);
    return true;
  }
  // Tells the caller that the method name is not one handled here.
  return false;
}

void NotifyMgr::OnAction(const std::string& info) {
  Halvorn::Log::Debug("NotifyMgr OnAction {0}", info);
  Halvorn::XLuaEvent::CallEvent("ClickNotify", info);
}

void NotifyMgr::SetToken(const std::string& token) {
  Halvorn::Log::Debug("NotifyMgr SetToken");  // the token itself stays out of the log
  Halvorn::XLuaEvent::CallEvent("SetToken", token);
}

void NotifyMgr::StartCall() {
  Halvorn::Log::Debug("NotifyMgr StartCall");
  LocalNotification::OpenPanelCallback();
}

void NotifyMgr::SendNotify(int32_t id, int64_t delay, const std::string& title, const std::string& content,
                           const std::string& subMsg, const Engine::Color& bgColor, const std::string& bigIcon,
                           const std::string& /*minIcon*/, const std::string& soundName, const std::string& info) {
  Halvorn::Log::Debug("NotifyMgr SendNotify delay {0} info {1}", delay, info);
  // The action takes its target from this component's scene object, so a tap can find its way back
  // only while an object of that name exists.
  const LocalNotification::Action action(info, "", this);
  // Sound is on, vibration and lights are off, and the small icon and channel are fixed names
  // whatever the caller passes.
  LocalNotification::SendNotification(id, delay, title, content, subMsg, "", LocalNotification::Color32::From(bgColor),
                                      true, false, false, bigIcon, "notify_icon_small", soundName, "default", action);
}

void NotifyMgr::StopNotify(int32_t id) {
  Halvorn::Log::Debug("NotifyMgr StopNotify {0}", id);
  LocalNotification::CancelNotification(id);
}

int32_t NotifyMgr::GetImgId(const std::string& img) {
  Halvorn::Log::Debug("NotifyMgr GetImgId {0} {1}", img, LocalNotification::GetImgId(img));
  return LocalNotification::GetImgId(img);
}

void NotifyMgr::RegisterForNotifications() { Halvorn::Log::Debug("NotifyMgr RegisterForNotifications"); }

void NotifyMgr::CleanNotification() { Halvorn::Log::Debug("NotifyMgr CleanNotification"); }

}  // namespace halvornsdk
