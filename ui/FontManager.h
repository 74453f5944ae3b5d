#pragma once
// Chooses the platform's default font once at start-up and applies it to the UI package (its
// default font name) and to plain engine UI texts (an engine font from the app's built-in
// resources). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Font.h"

namespace Engine::UI {
class Text;
}

namespace Halvorn::UI {

class FontManager {
 public:
  static FontManager& getInstance();

  // The platform's font name to both defaults.
  void Init();
  // "NotoSans-Combined" on iOS, "Roboto-Regular" elsewhere.
  static std::string GetPlatformDefaultFontName();
  static std::string PlatformDefaultFontName(bool ios) { return ios ? "NotoSans-Combined" : "Roboto-Regular"; }
  // Unless the name is empty.
  void SetFGUIDefaultFont(const std::string& fontName);
  std::string GetCurrentFGUIFontName() const;
  // Loads the built-in font of that name, else "Fonts/<name>"; a name found under neither keeps
  // the previous font. The current name with its font loaded reloads nothing.
  void SetEngineDefaultFontByName(const std::string& fontName);
  // Any later name loads again.
  void SetEngineDefaultFont(std::shared_ptr<Engine::Font> font);
  std::shared_ptr<Engine::Font> GetEngineDefaultFont() const { return _defaultEngineFont; }
  // Puts the engine font on the text; nothing without either.
  void ApplyToEngineText(Engine::UI::Text* text) const;

 private:
  std::shared_ptr<Engine::Font> _defaultEngineFont;
  std::optional<std::string> _defaultEngineFontName;
};

}  // namespace Halvorn::UI
