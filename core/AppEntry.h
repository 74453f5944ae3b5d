#pragma once
// What lower subsystems (the resource side, the update check, the SDK layer) may ask of the
// running app component, and the switches the scene sets on it. The app component derives from
// this and registers itself when it starts; until then Current() is null.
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

  // Editor and development switches, set by the scene (all false unless it sets them).
  bool EditorHotUpdate = false;               // no framework code reads it
  bool EditorDownloadDynamic = false;         // read by bundle records
  bool EditorLoadBundle = false;              // read by bundle records and the local-read test
  bool EditorLoadAsset = false;               // no framework code reads it
  bool EditorLoadLuaFromBundleAsset = false;  // read by the Lua source lookup
  bool DebugPlainLua = false;                 // plain Lua folders, read by the Lua source lookup

  static AppEntry* Current() { return current_; }
  static void SetCurrent(AppEntry* entry) { current_ = entry; }

 private:
  static inline AppEntry* current_ = nullptr;
};

}  // namespace Halvorn
