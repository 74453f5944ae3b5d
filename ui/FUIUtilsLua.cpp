// Lua surface of FUIUtils (FUIUtils): a static class. linkList reads as an array, newest first.
#include "platform/lua/Class.h"
#include "ui/FUIUtils.h"

namespace Halvorn::UI {

void RegisterFUIUtilsLua() {
  using F = FUIUtils;
  Lua::Class<F>("FUIUtils")
      .Constructor<>()
      .StaticMethod("SetExtension", &F::SetExtension)
      .StaticMethod("ReplaceFont", &F::ReplaceFont)
      .StaticMethod("StartLogConsole", &F::StartLogConsole)
      .StaticMethod("GetConsole", &F::GetConsole)
      .StaticMethod("QuitGame", &F::QuitGame)
      .StaticMethod("SetFrameRate", &F::SetFrameRate)
      .StaticProperty("linkList", [] { return F::GetConsole(); },
                      [](const std::vector<std::string>& list) { F::linkList.assign(list.begin(), list.end()); })
      .StaticField("FrameRate", &F::FrameRate);
}

}  // namespace Halvorn::UI
