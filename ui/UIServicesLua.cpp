/*
 * Runs the Lua registrations behind a flag raised first, so later calls register nothing again.
 */
#include "ui/UIComponentsLua.h"
#include "ui/UILua.h"

namespace Halvorn::UI {

void RegisterUIServicesLua() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCustomGLoaderLua();
  RegisterTextFieldWarperLua();
  RegisterFontLua();
  RegisterFguiLoadHelperLua();
  RegisterUIComponentsLua();
}

}  // namespace Halvorn::UI
