// Lua surface of SdkModel (halvornsdk.SdkModel): the native-call channel and the shared login state.
// The first scene carries the component; Lua reaches it as Instance, or makes one of its own on a
// new "SdkModel" scene object (the native side's messages go to the object of that name).
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/Class.h"
#include "sdk/SdkModel.h"

namespace halvornsdk {

void RegisterSdkModelLua() {
  using S = SdkModel;
  Engine::ComponentRegistry::Register<S>("halvornsdk.SdkModel");
  Lua::Class<S>("halvornsdk.SdkModel")
      .Constructor([]() -> S* { return Engine::GameObject::Create("SdkModel")->AddComponent<S>().Get(); })
      .StaticProperty("Instance", [] { return S::Instance.Get(); })
      .Method("CallSDK", &S::CallSDK)
      .Method("JavaCallLua", &S::JavaCallLua)
      .StaticProperty("IsReLogin", [] { return S::IsReLogin; }, [](bool v) { S::IsReLogin = v; })
      .StaticProperty("LoginInfo", [] { return S::LoginInfo(); },
                      [](const std::optional<std::string>& v) { S::SetLoginInfo(v); })
      .StaticProperty("AccountId", [] { return S::AccountId; }, [](const std::string& v) { S::AccountId = v; });
}

}  // namespace halvornsdk
