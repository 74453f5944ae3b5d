#pragma once
// The UI stage: exists from Instantiate until Dispose; a soft restart disposes it and makes a new one.
#include <map>
#include <memory>

#include "platform/ui/GObject.h"

namespace UIPackage {

class Stage {
 public:
  static void Instantiate() {
    exists_ = true;
    ++generation_;
  }
  static void Dispose() { exists_ = false; }
  static bool Exists() { return exists_; }
  static int Generation() { return generation_; }  // how many stages were made

  // The package object under a touch (touch id 0: the mouse), none when the package has nothing
  // there. The package's hit test sets it as touches begin, move and end.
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
};

// The stage camera's properties; re-applied after a restart.
class StageCamera {
 public:
  static void ApplyModifiedProperties() { ++applied_; }
  static int AppliedCount() { return applied_; }

 private:
  static inline int applied_ = 0;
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
