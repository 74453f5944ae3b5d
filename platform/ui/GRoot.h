#pragma once
// The UI package's root: scales its content to a design size, and holds the windows put on it.
#include <string>

namespace UIPackage {

enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };

class GRoot {
 public:
  static GRoot& inst();

  // Scales content so a design of designWidth x designHeight fits the engine's screen.
  void SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode);
  float contentScaleFactor() const { return contentScaleFactor_; }
  int designWidth() const { return designWidth_; }
  int designHeight() const { return designHeight_; }
  ScreenMatchMode matchMode() const { return matchMode_; }

  // The right-to-left mode (Arabic UI): engine texts are corrected for right-to-left while it is on.
  bool rightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool value) { rightToLeft_ = value; }

  // Back to a fresh process (tests).
  void Reset();

 private:
  float contentScaleFactor_ = 1.f;
  int designWidth_ = 0;
  int designHeight_ = 0;
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  bool rightToLeft_ = false;
};

}  // namespace UIPackage
