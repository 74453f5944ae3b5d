#pragma once
// The UI package's root: the full-screen component that windows and screens are added to. It
// scales its content to a design size: its own size is the screen's in design units.
#include <string>

#include "platform/ui/GComponent.h"

namespace UIPackage {

enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };

class GRoot : public GComponent {
 public:
  static GRoot& inst();
  const char* kind() const override { return "root"; }

  // Scales content so a design of designWidth x designHeight fits the engine's screen.
  void SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode);
  float contentScaleFactor() const { return contentScaleFactor_; }
  int designWidth() const { return designWidth_; }
  int designHeight() const { return designHeight_; }
  ScreenMatchMode matchMode() const { return matchMode_; }
  // The root takes the engine screen's size again (after the screen changed).
  void ApplyContentScaleFactor();

  // The right-to-left mode (Arabic UI): engine texts are corrected for right-to-left while it is
  // on; mirroring lays out the root's children right to left.
  bool rightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool value) { rightToLeft_ = value; }
  bool mirror() const { return mirror_; }
  // Mirroring (children laid out right to left) goes with the right-to-left mode.
  void SetMirror(bool value) { mirror_ = value; }

  // The root is never disposed; this only empties it.
  void Dispose() override { RemoveChildren(true); }

  // Back to a fresh process (tests): children disposed, settings as at start.
  void Reset();

 private:
  GRoot() { ApplyContentScaleFactor(); }
  float contentScaleFactor_ = 1.f;
  int designWidth_ = 0;
  int designHeight_ = 0;
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  bool rightToLeft_ = false;
  bool mirror_ = false;
};

}  // namespace UIPackage
