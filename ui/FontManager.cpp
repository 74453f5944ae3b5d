#include "ui/FontManager.h"

#include "platform/ui/UIConfig.h"

namespace Halvorn::UI {

namespace {
// The font the headless platform reports as its default.
const char* const kPlatformDefaultFont = "Roboto";
}

FontManager& FontManager::getInstance() {
  static FontManager instance;
  return instance;
}

void FontManager::Init() { UIPackage::UIConfig::defaultFont = kPlatformDefaultFont; }

}  // namespace Halvorn::UI
