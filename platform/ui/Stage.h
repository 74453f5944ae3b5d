#pragma once
// The UI stage: exists from Instantiate until Dispose; a soft restart disposes it and makes a new one.
#include "platform/engine/Component.h"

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

 private:
  static inline bool exists_ = false;
  static inline int generation_ = 0;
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
