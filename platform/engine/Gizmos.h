#pragma once
// Scene-view drawing of the editor. The headless engine has no scene view; it keeps the lines
// drawn since the last Clear for whoever draws or inspects them. Main thread only.
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class Gizmos {
 public:
  struct Line {
    Vector3 from, to;
    Color color;
  };

  // The colour of the lines drawn next.
  static inline Color color = Color::white;
  static void DrawLine(Vector3 from, Vector3 to) { lines_.push_back({from, to, color}); }
  static const std::vector<Line>& Lines() { return lines_; }
  static void Clear() { lines_.clear(); }

 private:
  static inline std::vector<Line> lines_;
};

}  // namespace Engine
