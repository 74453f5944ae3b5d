#include "platform/ui/GRoot.h"

#include <algorithm>

#include "platform/engine/Application.h"

namespace UIPackage {

GRoot& GRoot::inst() {
  static GRoot root;
  return root;
}

void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
  designWidth_ = designWidth;
  designHeight_ = designHeight;
  matchMode_ = mode;
  float sx = designWidth > 0 ? float(Engine::Screen::width) / float(designWidth) : 1.f;
  float sy = designHeight > 0 ? float(Engine::Screen::height) / float(designHeight) : 1.f;
  switch (mode) {
    case ScreenMatchMode::MatchWidth: contentScaleFactor_ = sx; break;
    case ScreenMatchMode::MatchHeight: contentScaleFactor_ = sy; break;
    case ScreenMatchMode::MatchWidthOrHeight: contentScaleFactor_ = std::min(sx, sy); break;
  }
}

void GRoot::Reset() { *this = GRoot(); }

}  // namespace UIPackage
