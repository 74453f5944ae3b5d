// Lua surface of the bundle-backed package loading:
//   Halvorn.UI.FguiLoadHelper.Register(); Halvorn.UI.FguiLoadHelper.AddPackage("ui/main_fui", "ui/main_fui/main", "ui/main_fui/")
#include "platform/lua/Class.h"
#include "ui/FguiLoadHelper.h"
#include "ui/UILua.h"

namespace Halvorn::UI {

void RegisterFguiLoadHelperLua() {
  Lua::Class<FguiLoadHelper>("Halvorn.UI.FguiLoadHelper")
      .Constructor<>()
      .StaticMethod("Register", &FguiLoadHelper::Register)
      .StaticMethod("AddPackage", &FguiLoadHelper::AddPackage);
}

}  // namespace Halvorn::UI
