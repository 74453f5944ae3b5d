// Lua surface of NotifyMgr (NotifyMgr): the component comes from the first scene, so Lua gets no
// constructor. A colour passes as a table {r, g, b, a} or {r = .., g = .., b = .., a = ..}
// (channels 0-1; alpha 1 when absent).
#include "platform/lua/Class.h"
#include "platform/lua/Table.h"
#include "sdk/NotifyMgr.h"
#include "sdk/SdkLua.h"

namespace halvornsdk {

namespace {
Engine::Color ColorOf(const Lua::Table& t) {
  auto channel = [&](const char* name, int index, float absent) {
    Lua::Value v = t.Get(name);
    if (v.IsNil()) v = t.Get(index);
    if (v.IsNil()) return absent;
    return v.As<float>();
  };
  return {channel("r", 1, 0.f), channel("g", 2, 0.f), channel("b", 3, 0.f), channel("a", 4, 1.f)};
}
}  // namespace

void RegisterNotifyMgrLua() {
  using N = NotifyMgr;
  Lua::Class<N>("NotifyMgr")
      .StaticProperty(
          "Instance", [] { return N::Instance.Get(); }, [](N* n) { N::Instance = n; })
      .Method("OnAction", &N::OnAction)
      .Method("SetToken", &N::SetToken)
      .Method("StartCall", &N::StartCall)
      .Method("SendNotify",
              [](N& n, int32_t id, int64_t delay, const std::string& title, const std::string& content,
                 const std::string& subMsg, const Lua::Table& bgColor, const std::string& bigIcon,
                 const std::string& minIcon, const std::string& soundName, const std::string& info) {
                n.SendNotify(id, delay, title, content, subMsg, ColorOf(bgColor), bigIcon, minIcon, soundName, info);
              })
      .Method("StopNotify", &N::StopNotify)
      .Method("GetImgId", &N::GetImgId)
      .Method("RegisterForNotifications", &N::RegisterForNotifications)
      .Method("CleanNotification", &N::CleanNotification);
}

}  // namespace halvornsdk
