/*
 * Holds one default font for each of two text systems: the UI package keeps a name in UIConfig,
 * while engine texts take a loaded font object. Init sets both from the platform's name, and
 * ApplyToEngineText has to be called for each text that is to use the engine font.
 */
#include "ui/FontManager.h"

#include "core/Util.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UIText.h"
#include "platform/ui/UIConfig.h"

namespace Halvorn::UI {

FontManager& FontManager::getInstance() {
  static FontManager instance;
  return instance;
}

std::string FontManager::GetPlatformDefaultFontName() { return PlatformDefaultFontName(Util::IsIos()); }

void FontManager::Init() {
  const std::string name = GetPlatformDefaultFontName();
  SetFGUIDefaultFont(name);
  SetEngineDefaultFontByName(name);
}

void FontManager::SetFGUIDefaultFont(const std::string& fontName) {
  if (!fontName.empty()) UIPackage::UIConfig::defaultFont = fontName;
}

std::string FontManager::GetCurrentFGUIFontName() const { return UIPackage::UIConfig::defaultFont; }

void FontManager::SetEngineDefaultFontByName(const std::string& fontName) {
  if (fontName.empty() || (_defaultEngineFont && _defaultEngineFontName == fontName)) return;
  auto font = Engine::Resources::Load<Engine::Font>(fontName);
  if (!font) font = Engine::Resources::Load<Engine::Font>("Fonts/" + fontName);
  // Name and font change only together, after a successful load, so a failed name is tried again
  // next time.
  if (!font) return;
  _defaultEngineFont = std::move(font);
  _defaultEngineFontName = fontName;
}

void FontManager::SetEngineDefaultFont(std::shared_ptr<Engine::Font> font) {
  _defaultEngineFont = std::move(font);
  // With the old name kept, asking for it again would return early and leave this font in place.
  _defaultEngineFontName.reset();
}

void FontManager::ApplyToEngineText(Engine::UI::Text* text) const {
  if (text && _defaultEngineFont) text->font = _defaultEngineFont;
}

}  // namespace Halvorn::UI
