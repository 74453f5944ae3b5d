#pragma once
// What a UI graphic hands to its canvas: the colour it is drawn with.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace Engine::UI {

class CanvasRenderer : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

 private:
  Color color_ = Color::white;
};

}  // namespace Engine::UI
