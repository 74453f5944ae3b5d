#pragma once
// Immediate-mode GUI: components draw labels from their OnGUI step. The headless engine keeps
// the labels of the latest GUI pass so the host or a test can read what is on screen.
// Main thread only.
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"

namespace Engine {

struct GUIStyleState {
  Color textColor = Color::black;
};

struct GUIStyle {
  int fontSize = 0;  // 0: the default size
  GUIStyleState normal;
};

class GUI {
 public:
  struct Label {
    Rect position;
    std::string text;
    GUIStyle style;
  };

  // Draws `text` in `position` (screen pixels from the top left).
  static void DrawLabel(const Rect& position, const std::string& text, const GUIStyle& style = {});
  // The labels drawn in this frame's GUI pass, in drawing order (none before it ran).
  static std::vector<Label> Labels();
};

}  // namespace Engine
