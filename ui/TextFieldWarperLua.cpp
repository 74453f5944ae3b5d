// Lua surface of the localisation hook: Halvorn.UI.TextFieldWarper.Init() once the localisation
// modules can be loaded; convertI18n converts one text as the UI package would.
#include "platform/lua/Class.h"
#include "ui/TextFieldWarper.h"
#include "ui/UILua.h"

namespace Halvorn::UI {

void RegisterTextFieldWarperLua() {
  Lua::Class<TextFieldWarper>("Halvorn.UI.TextFieldWarper")
      .Constructor<>()
      .StaticMethod("Init", &TextFieldWarper::Init)
      .StaticMethod("convertI18n", &TextFieldWarper::convertI18n);
}

}  // namespace Halvorn::UI
