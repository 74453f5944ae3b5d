// Lua surface of FUIUtils (FUIUtils): a static class. linkList reads as an array, newest first.
// Also the least of the UI package's objects that extensions hand to Lua (UIPackage.GObject).
#include "platform/lua/Class.h"
#include "platform/ui/GObject.h"
#include "ui/FUIUtils.h"

namespace Halvorn::UI {

void RegisterFUIUtilsLua() {
  Lua::Class<UIPackage::GObject>("UIPackage.GObject")
      .Field("name", &UIPackage::GObject::name)
      .Property("peerTable", [](UIPackage::GObject* o) { return o->peerTable; });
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
