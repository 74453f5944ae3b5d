#pragma once
// What lower subsystems (the update check, the SDK layer) may ask of the running app component.
// The app component implements it and registers itself when it starts; until then there is none.
namespace Engine {
class Component;
}

namespace Halvorn {

class AppEntry {
 public:
  virtual ~AppEntry() = default;
  virtual void GotoGame() = 0;
  virtual void FinishHotUpdate() = 0;
  // The component on which the update flow runs its stepped routines.
  virtual Engine::Component* RoutineHost() = 0;

  static AppEntry* Current() { return current_; }
  static void SetCurrent(AppEntry* entry) { current_ = entry; }

 private:
  static inline AppEntry* current_ = nullptr;
};

}  // namespace Halvorn
