#pragma once
// The app component: the first scene's spine. When it starts it sets the process-wide settings
// (UI design size, log level, frame rate, screen sleep, culture), prepares the resource side and
// runs a short stepped start-up that ends in the update check; the update check ends in GotoGame
// (or FinishHotUpdate and a soft restart). Each frame it runs the periodic bundle collection and
// ticks the Lua environment. It also keeps a text data cache for Lua that survives soft restarts.
// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/AppEntry.h"
#include "platform/engine/Component.h"

namespace Halvorn {

class Main : public Engine::Component, public AppEntry {
 public:
  static inline Engine::Ref<Main> Instance;             // the running app component
  static inline bool _isRestarted = false;              // a restart's tear-down has run
  static inline std::map<std::string, std::string> _dataCache;  // never cleared
  static constexpr bool EditorEnableHotUpdate = false;
  static inline bool NewRestart = true;                 // only Lua reads or writes it
  // What ended the start-up, when a step of it (Start, a delayed step, the development runner's
  // first module) raised; the host ends on it.
  static inline std::optional<std::string> StartError;

  bool isRestart = false;          // from a restart's tear-down until doStartGame
  float BundleGCInterval = 5.f;    // seconds between bundle collections
  float CurGCTime = 0.f;           // time accumulated since the last collection
  bool isFinishHotUpdate = false;  // the next restart skips the Lua disposal hooks

  Main();

  void SetData(const std::string& key, const std::string& value);
  std::string GetData(const std::string& key) const;
  void DelData(const std::string& key);
  static bool Restarted() { return _isRestarted; }

  // Enters the game: adds the game root (which runs Lua "Init") unless one exists.
  void GotoGame() override;
  // Restart after new files: doFinishHotUpdate runs 0.1 s later.
  void FinishHotUpdate() override;
  // Schedules executeRestart as a timed call, so the tear-down never runs inside the caller.
  // This and FinishHotUpdate raise std::logic_error on a Main outside the scene (made by Lua).
  void Restart();
  // The soft restart's tear-down, ending in the rebuild.
  void executeRestart();

  Engine::Component* RoutineHost() override { return this; }

  // The UI root scales its content to the 1080 x 1920 design size.
  static void setScreenMatch();
  // Sets the hooks through which the SDK layer and the gate configuration reach each other.
  static void InstallLayerHooks();
  // The storage locations, the file search strategy and the layer hooks: what reading a packaged or
  // installed file needs. The host calls it before any first-scene component starts (the SDK's
  // start-up request on the first frame reads the gate configuration); `Start` calls it again.
  static void PrepareStorage();

  // Runs one start-up step; what it raises is kept in StartError (with the step's name) and
  // raised on, so the engine logs it as before.
  static void StartStep(const char* step, const std::function<void()>& run);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartSteps();
  void RequireScene(const char* member) const;
  Engine::Routine DelayInit();
  void doFinishHotUpdate();
  void doStartGame();
};

}  // namespace Halvorn
