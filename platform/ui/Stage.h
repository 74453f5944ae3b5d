#pragma once
// The UI stage: exists from Instantiate until Dispose; a soft restart disposes it and makes a new one.
// It takes the touches: a touch on the root's objects (root coordinates) finds the topmost
// visible, touchable object under it, and a tap (down and up on the same object) raises onClick
// on it and then on each of its parents.
#include <map>
#include <memory>

#include "platform/engine/Component.h"

namespace UIPackage {

class GObject;

class Stage {
 public:
  // The topmost visible, touchable object of the root under (x, y), or null.
  static std::shared_ptr<GObject> HitTest(float x, float y);
  static void TouchBegin(float x, float y);
  static void TouchEnd(float x, float y);
  // Down and up at once: true when an object took the tap.
  static bool Tap(float x, float y);
  static bool isTouchOnUI() { return touchOnUI_; }
  static int touchCount() { return touchCount_; }
  static float touchX() { return touchX_; }
  static float touchY() { return touchY_; }

  static void Instantiate() {
    exists_ = true;
    ++generation_;
  }
  static void Dispose() { exists_ = false; }
  static bool Exists() { return exists_; }
  static int Generation() { return generation_; }  // how many stages were made

  // The package object under a touch (touch id 0: the mouse), none when the package has nothing
  // there. A touch that begins on an object takes that object; its end lets go.
  static std::shared_ptr<GObject> GetTouchTarget(int touchId) {
    auto it = touchTargets_.find(touchId);
    return it == touchTargets_.end() ? nullptr : it->second.lock();
  }
  static void SetTouchTarget(int touchId, const std::shared_ptr<GObject>& target) {
    if (target)
      touchTargets_[touchId] = target;
    else
      touchTargets_.erase(touchId);
  }
  static void ClearTouchTargets() { touchTargets_.clear(); }

 private:
  static inline std::map<int, std::weak_ptr<GObject>> touchTargets_;
  static inline bool exists_ = false;
  static inline int generation_ = 0;
  static inline bool touchOnUI_ = false;
  static inline int touchCount_ = 0;
  static inline float touchX_ = 0, touchY_ = 0;
  static inline std::weak_ptr<GObject> touchTarget_;
};

// The stage camera component, on the UI's "Stage Camera" object; a restart has it re-apply its
// modified properties.
class StageCamera : public Engine::Component {
 public:
  void ApplyModifiedProperties() { ++appliedCount; }
  int appliedCount = 0;  // how often it re-applied them
};

// UI tweens: the restart kills them all and cleans the manager.
class GTween {
 public:
  static void KillAll() { ++killed_; }
  static void Clean() { ++cleaned_; }
  static int KillCount() { return killed_; }
  static int CleanCount() { return cleaned_; }

 private:
  static inline int killed_ = 0;
  static inline int cleaned_ = 0;
};

}  // namespace UIPackage
