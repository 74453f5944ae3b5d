// Lua surface of the customer-service module (halvornsdk.HVCustomServiceModule).
#include "platform/lua/Class.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/SdkLua.h"

namespace halvornsdk {

// Ties the module to Lua in one call chain. The quoted strings are the names scripts use, so a C++
// method can be renamed without touching scripts while its string stays the same. Call it before a
// script looks the class up.
void RegisterHVCustomServiceModuleLua() {
  using M = HVCustomServiceModule;
  // UpdateUserInfo registers an empty optional as a default, so a script may leave that argument
  // out. DeCompress goes through a lambda that dereferences the shared pointer and gives nullptr
  // for a null texture.
  Lua::Class<M>("halvornsdk.HVCustomServiceModule")
      .Constructor<>()
      .Property("Initialized", &M::Initialized)
      .Field("MsgCount", &M::MsgCount)
      .Method("Init", &M::Init)
      .Method("OnInitSuccess", &M::OnInitSuccess)
      .Method("GetUnreadMessageCount", &M::GetUnreadMessageCount)
      .Method("UpdateUserInfo", &M::UpdateUserInfo, Lua::Defaults(std::optional<std::string>()))
      .Method("UpdateHeadData", &M::UpdateHeadData)
      .Method("SyncRoleInfo", &M::SyncRoleInfo)
      .StaticMethod(
          "DeCompress",
          [](const std::shared_ptr<Engine::Texture2D>& source) { return source ? M::DeCompress(*source) : nullptr; })
      .Method("ShowConversation", &M::ShowConversation)
      .Method("ShowRobotConversation", &M::ShowRobotConversation)
      .Method("ShowPrivatePolicy", &M::ShowPrivatePolicy)
      .Method("ShowOperation", &M::ShowOperation)
      .Method("ShowFAQSection", &M::ShowFAQSection)
      .Method("ShowFAQs", &M::ShowFAQs)
      .Method("ShowSingleFAQ", &M::ShowSingleFAQ)
      .Method("OnRemoteNotification", &M::OnRemoteNotification)
      .Method("OnSetUnreadMessageCount", &M::OnSetUnreadMessageCount);
}

}  // namespace halvornsdk
