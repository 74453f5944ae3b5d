/*
 * Passes the text component beside it to the shared FontManager, or does nothing without one.
 */
#include "ui/DynamicFontApplier.h"

#include "platform/engine/UIText.h"
#include "ui/FontManager.h"

namespace Halvorn::UI {

void DynamicFontApplier::Apply() {
  if (auto* text = GetComponent<Engine::UI::Text>()) FontManager::getInstance().ApplyToEngineText(text);
}

}  // namespace Halvorn::UI
