#pragma once
// The UI stage: exists from Instantiate until Dispose; a soft restart disposes it and makes a new one.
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
