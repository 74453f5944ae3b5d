#pragma once
namespace Halvorn::UI {

class FontManager {
 public:
  static FontManager& getInstance();
  // The platform's default font becomes the default font of the UI package and the engine's text.
  void Init();
};

}  // namespace Halvorn::UI
