/*
 * Holds the single root object and derives its size from the screen and a design resolution. The
 * chosen scale factor divides the screen size, so children lay out in design units.
 */
#include "platform/ui/GRoot.h"

#include <algorithm>

#include "platform/engine/Application.h"

namespace UIPackage {

GRoot& GRoot::inst() {
  // Never destroyed: objects that outlive the process's statics may still name it as parent.
  static GRoot* root = new GRoot();
  return *root;
}

void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
  designWidth_ = designWidth;
  designHeight_ = designHeight;
  matchMode_ = mode;
  ApplyContentScaleFactor();
}

void GRoot::ApplyContentScaleFactor() {
  float sx = designWidth_ > 0 ? float(Engine::Screen::width) / float(designWidth_) : 1.f;
  float sy = designHeight_ > 0 ? float(Engine::Screen::height) / float(designHeight_) : 1.f;
  switch (matchMode_) {
    case ScreenMatchMode::MatchWidth: contentScaleFactor_ = sx; break;
    case ScreenMatchMode::MatchHeight: contentScaleFactor_ = sy; break;
    // The smaller ratio makes the whole design area fit: a 1000x500 design on a 2000x1500 screen
    // gives min(2, 3) = 2 and a root of 1000x750.
    case ScreenMatchMode::MatchWidthOrHeight: contentScaleFactor_ = std::min(sx, sy); break;
  }
  // A screen dimension of 0 would otherwise lead to a division by zero below.
  if (contentScaleFactor_ <= 0) contentScaleFactor_ = 1.f;
  SetSize(float(Engine::Screen::width) / contentScaleFactor_, float(Engine::Screen::height) / contentScaleFactor_);
}

void GRoot::Reset() {
  // Only the children are disposed; a disposed root would refuse new ones.
  RemoveChildren(true);
  contentScaleFactor_ = 1.f;
  designWidth_ = designHeight_ = 0;
  matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  rightToLeft_ = mirror_ = false;
  ApplyContentScaleFactor();
}

}  // namespace UIPackage
