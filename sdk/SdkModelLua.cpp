// Lua surface of SdkModel (halvornsdk.SdkModel): the native-call channel and the shared login state.
// The component is made by the engine on its scene object, so Lua gets no constructor.
#include "platform/lua/Class.h"
#include "sdk/SdkModel.h"

namespace halvornsdk {

void RegisterSdkModelLua() {
  using S = SdkModel;
  Lua::Class<S>("halvornsdk.SdkModel")
      .Method("CallSDK", &S::CallSDK)
      .Method("JavaCallLua", &S::JavaCallLua)
      .StaticProperty("IsReLogin", [] { return S::IsReLogin; }, [](bool v) { S::IsReLogin = v; })
      .StaticProperty("LoginInfo", [] { return S::LoginInfo(); },
                      [](const std::optional<std::string>& v) { S::SetLoginInfo(v); })
      .StaticProperty("AccountId", [] { return S::AccountId; }, [](const std::string& v) { S::AccountId = v; });
}

}  // namespace halvornsdk
