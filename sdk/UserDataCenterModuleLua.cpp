// Lua surface of the player data centre (halvornsdk.UserDataCenterModule).
#include "platform/lua/Class.h"
#include "sdk/SdkLua.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

// The members are bound directly, so Lua meets the same rules as C++: an empty account id is
// ignored, and SetExtraParam1 may reset the other fields when the account changes.
void RegisterUserDataCenterModuleLua() {
  using M = UserDataCenterModule;
  // An object made from Lua starts with nothing in memory, so its getters read the stored
  // preferences, which go by fixed keys and not by instance.
  Lua::Class<M>("halvornsdk.UserDataCenterModule")
      .Constructor<>()
      .Method("ResetCachedData", &M::ResetCachedData)
      .Method("GetAccountId", &M::GetAccountId)
      .Method("SetAccountId", &M::SetAccountId)
      .Method("GetUserId", &M::GetUserId)
      .Method("SetUserId", &M::SetUserId)
      .Method("GetUserName", &M::GetUserName)
      .Method("SetUserName", &M::SetUserName)
      .Method("GetServerId", &M::GetServerId)
      .Method("SetServerId", &M::SetServerId)
      .Method("GetLanguageId", &M::GetLanguageId)
      .Method("SetLanguageId", &M::SetLanguageId)
      .Method("GetLanguage", &M::GetLanguage)
      .Method("SetLanguage", &M::SetLanguage)
      .Method("GetExtraParam1", &M::GetExtraParam1)
      .Method("SetExtraParam1", &M::SetExtraParam1)
      .Method("GetExtraParam2", &M::GetExtraParam2)
      .Method("SetExtraParam2", &M::SetExtraParam2);
}

}  // namespace halvornsdk
