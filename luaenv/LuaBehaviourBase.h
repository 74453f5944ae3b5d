#pragma once
// The one implementation behind the two populations of Lua-driven components,
// Halvorn::LuaBehaviour (app/LuaBehaviour.h) and Halvorn::PreLuaBehaviour (app/PreLuaBehaviour.h):
// a framework component bound to one instance table of a Lua class module. Each class has its
// own registries (LuaBehaviourRegistry) and its static operations act on them only.
//
// Lua calls reaching the instance table (each only when the instance has that function):
//   creation (engine Awake, and explicitly when added)  "Awake"(table, component)
//   before the first frame                             "Start"(table)
//   each frame                                         "Update"(table); then, when the app's
//                                                      focus differs from isFocused,
//                                                      "OnApplicationFocus"(table, isFocused);
//                                                      then "KeyEscape"(table) when Escape went down
//   late / fixed step                                  "LateUpdate"(table) / "FixedUpdate"(table)
//   focus / pause notifications                        "OnApplicationFocus" / "OnApplicationPause"
//                                                      (table, flag)
//   destruction                                        "OnDestroy"(table, component)
// Lua errors propagate to the engine call or to the static operation that caused them.
// An instance table whose environment has been disposed (kept across a restart) is never
// called: the component logs one error and drops its Lua references.
//
// The registries hold handles only: a component belongs to its scene object. Objects are keyed
// by instance id. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/Function.h"
#include "platform/lua/Table.h"

namespace Halvorn {

class LuaBehaviourCore;

// What Create needs of the resource side: a scene object made from a template path, and giving
// back one reference of a template. The assets side sets them; unset, Create logs an error and
// makes nothing.
struct LuaBehaviourTemplates {
  static inline std::function<Engine::Ref<Engine::GameObject>(const std::string& templateName)> Instantiate;
  static inline std::function<void(const std::string& templateName, int count)> ReleasePrefab;
};

// One population's registries.
struct LuaBehaviourRegistry {
  using Components = std::vector<std::pair<std::string, Engine::Ref<LuaBehaviourCore>>>;  // in registration order
  struct ObjectEntry {
    Engine::Ref<Engine::GameObject> object;
    Components components;  // Lua module path -> the component bound to it on the object
  };

  using AddFn = LuaBehaviourCore* (*)(Engine::GameObject& attach);
  LuaBehaviourRegistry(const char* name, AddFn add) : className(name), addComponent(add) {}

  const char* className;
  AddFn addComponent;

  // Template name -> the one scene object Create made from it.
  std::map<std::string, Engine::Ref<Engine::GameObject>> PrefabDic;
  // Made empty; no framework code uses it (Lua reads and replaces it).
  std::map<std::string, std::map<std::string, Engine::Ref<LuaBehaviourCore>>> Behaviours;
  // Scene object (by instance id) -> its registered components.
  std::map<int64_t, ObjectEntry> BehaviourList;
};

class LuaBehaviourCore : public Engine::Component {
 public:
  // No per-frame step until Init finds the instance's functions.
  LuaBehaviourCore() { SetFrameSteps(0); }

  // The Lua class module of this component; empty until it is added through the registry.
  std::string LuaPath;

  // The Lua instance (nil when absent).
  const Lua::Table& LuaTable() const { return _cacheTable; }

  // Makes the instance when there is none (the module's "New" called with this component) and
  // caches its nine functions. Lua::Error when "New" gives no table.
  virtual void Init();

  // Instantiate copies the module path, as the engine copies a component's public fields.
  void CopyFrom(const LuaBehaviourCore& source);

  // A memory check of this frame; nothing in the framework calls it. It counts frames at 29 fps
  // or faster and collects (unused engine assets, then a full collection) once more than
  // intervalTimer seconds have passed after more than 10 such frames in a row, or after more
  // than intervalTimerForce seconds in any case.
  void GCHandle();

  // The static operations, on one population's registries.
  static Engine::Ref<Engine::GameObject> Create(LuaBehaviourRegistry& reg, const std::string& templateName,
                                                const std::string& luaPath);
  static LuaBehaviourCore* AddLuaComponentWithLuaTable(LuaBehaviourRegistry& reg, Engine::GameObject* attach,
                                                       const std::string& luaPath, const Lua::Table& luaTable);
  static std::optional<std::vector<Engine::Ref<LuaBehaviourCore>>> GetBehaviours(LuaBehaviourRegistry& reg,
                                                                                 Engine::GameObject* object);
  static LuaBehaviourCore* GetBehaviour(LuaBehaviourRegistry& reg, Engine::GameObject* object, const std::string& luaPath);
  static void RemoveBehaviours(LuaBehaviourRegistry& reg, Engine::GameObject* object, bool destroy);
  static void RemoveBehaviour(LuaBehaviourRegistry& reg, Engine::GameObject* object, const std::string& luaPath);
  static void DisposeLuaTable(LuaBehaviourRegistry& reg, bool destroy);
  // The object recorded under templateName, or null.
  static Engine::GameObject* Recorded(LuaBehaviourRegistry& reg, const std::string& templateName);

 protected:
  // The creation step: nothing while LuaPath is empty; else Init, then "Awake".
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnDestroy() override;

 private:
  // True when the instance table is present and its environment open; a table of a disposed
  // environment is dropped with an error log.
  bool HasTable();
  // Releases the table and the cached functions.
  void DropLua();
  template <class... A>
  void CallLua(const Lua::Function& fn, const A&... args);
  static void ReleaseRecords(LuaBehaviourRegistry& reg, const Engine::GameObject& object);

  // What each frame reads, side by side.
  Lua::Table _cacheTable;
  Lua::Function luaUpdate, luaLateUpdate, luaFixedUpdate;

 public:
  // The last application focus the per-frame check saw.
  bool isFocused = true;
  // The memory check's state (GCHandle).
  int32_t continuefullFrameCount = 10;  // fast frames still to go before a collection may run
  float lastGcTimer = 0.f;              // seconds since the last collection; 0 when the component starts
  int32_t intervalTimer = 60;           // seconds
  int32_t intervalTimerForce = 600;     // seconds
  float m_FPS = 0.f;                    // the frame rate the last check measured

 private:
  Lua::Function luaAwake, luaStart, luaOnDestroy, luaChangeFocused, luaChangePaused, luaKeyEscape;
};

// A population: the component class Self with its own registries and the static operations
// of the Lua interface on them.
template <class Self>
class LuaBehaviourOf : public LuaBehaviourCore {
 public:
  static LuaBehaviourRegistry& Registry() {
    static LuaBehaviourRegistry registry(Self::kClassName, [](Engine::GameObject& attach) -> LuaBehaviourCore* {
      return attach.AddComponent<Self>().Get();
    });
    return registry;
  }

  // The object recorded under templateName, else a new one made from the template (and
  // recorded); then AddLuaComponent. None when the template could not be instantiated.
  static Engine::Ref<Engine::GameObject> Create(const std::string& templateName, const std::string& luaPath) {
    return LuaBehaviourCore::Create(Registry(), templateName, luaPath);
  }
  static Self* AddLuaComponent(Engine::GameObject* attach, const std::string& luaPath) {
    return AddLuaComponentWithLuaTable(attach, luaPath, Lua::Table());
  }
  // The component already registered on attach under luaPath, else a new one bound to luaTable
  // (or, when nil, to a new instance of the module). Errors of the set-up reach the caller; the
  // component then stays on the object unregistered. std::invalid_argument for an absent object.
  static Self* AddLuaComponentWithLuaTable(Engine::GameObject* attach, const std::string& luaPath,
                                           const Lua::Table& luaTable) {
    return static_cast<Self*>(LuaBehaviourCore::AddLuaComponentWithLuaTable(Registry(), attach, luaPath, luaTable));
  }
  // In registration order; none when the object has no entry.
  static std::optional<std::vector<Engine::Ref<Self>>> GetBehaviours(Engine::GameObject* object) {
    auto all = LuaBehaviourCore::GetBehaviours(Registry(), object);
    if (!all) return std::nullopt;
    std::vector<Engine::Ref<Self>> out;
    for (const auto& c : *all) out.push_back(c.template As<Self>());
    return out;
  }
  static std::optional<std::vector<Engine::Ref<Self>>> GetBehaviours(const std::string& templateName) {
    return GetBehaviours(Recorded(Registry(), templateName));
  }
  static Self* GetBehaviour(Engine::GameObject* object, const std::string& luaPath) {
    return static_cast<Self*>(LuaBehaviourCore::GetBehaviour(Registry(), object, luaPath));
  }
  static Self* GetBehaviour(const std::string& templateName, const std::string& luaPath) {
    return GetBehaviour(Recorded(Registry(), templateName), luaPath);
  }
  // Destroys the object's registered components and forgets its entry; with destroy also its
  // template records (one template reference given back each) and the object. Nothing for an
  // object without an entry.
  static void RemoveBehaviours(Engine::GameObject* object, bool destroy) {
    LuaBehaviourCore::RemoveBehaviours(Registry(), object, destroy);
  }
  static void RemoveBehaviours(const std::string& templateName, bool destroy) {
    RemoveBehaviours(Recorded(Registry(), templateName), destroy);
  }
  static void RemoveBehaviour(Engine::GameObject* object, const std::string& luaPath) {
    LuaBehaviourCore::RemoveBehaviour(Registry(), object, luaPath);
  }
  static void RemoveBehaviour(const std::string& templateName, const std::string& luaPath) {
    RemoveBehaviour(Recorded(Registry(), templateName), luaPath);
  }
  // Every registered component loses its instance table (its destruction then calls no Lua) and
  // is destroyed; with destroy also the objects and their template records. The object registry
  // is emptied; without destroy the template records stay.
  static void DisposeLuaTable(bool destroy) { LuaBehaviourCore::DisposeLuaTable(Registry(), destroy); }
};

}  // namespace Halvorn
