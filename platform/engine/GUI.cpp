/*
 * Records the labels drawn during the current frame so that they can be read back as data. The
 * list is emptied lazily, by the first label of a new frame.
 */
#include "platform/engine/GUI.h"

#include <cstdint>

#include "platform/engine/Time.h"

namespace Engine {

namespace {

struct Pass {
  int64_t frame = -1;
  std::vector<GUI::Label> labels;
};

Pass& Current() {
  static Pass pass;
  return pass;
}

}  // namespace

void GUI::DrawLabel(const Rect& position, const std::string& text, const GUIStyle& style) {
  Pass& p = Current();
  if (p.frame != Time::frameCount) {  // the first label of a new pass
    p.frame = Time::frameCount;
    p.labels.clear();
  }
  p.labels.push_back({position, text, style});
}

std::vector<GUI::Label> GUI::Labels() {
  const Pass& p = Current();
  // When nothing was drawn this frame, the stored labels are an older frame's and are not
  // returned.
  return p.frame == Time::frameCount ? p.labels : std::vector<Label>{};
}

}  // namespace Engine
