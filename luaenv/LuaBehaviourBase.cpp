/*
 * Connects engine components to Lua instance tables and keeps the registries that find them again.
 * Create obtains a scene object and hands it to AddLuaComponentWithLuaTable, which adds the
 * component, sets its path and table, and runs Awake; Init then fills the cached functions that
 * the engine callbacks call through CallLua. HasTable guards those calls against a closed
 * environment. The removal operations take records out of the registries and leave the destruction
 * to the engine.
 */
#include "luaenv/LuaBehaviourBase.h"

#include <lua.hpp>

#include <limits>
#include <stdexcept>

#include "core/Log.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Application.h"
#include "platform/engine/GC.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"

namespace Halvorn {

namespace {

// The component as a Lua value of the environment (its registered class decides its members).
Lua::Value AsLuaValue(Lua::State& env, LuaBehaviourCore* component) {
  lua_State* L = env.L();
  Lua::Stack<LuaBehaviourCore*>::Push(L, component);
  Lua::Value v = Lua::Value::FromStack(L, -1);
  // Removes the pushed component again, so the Lua stack ends at the height it had.
  lua_pop(L, 1);
  return v;
}

// The instance's function `name` (metatables included), or nil when it has none.
Lua::Function Lookup(const Lua::Table& table, const char* name) {
  Lua::Value v = table.GetPath<Lua::Value>(name);
  // A field of another type, such as a number named "Update", counts as absent and is not an
  // error.
  return v.GetType() == Lua::Value::Type::Function ? v.As<Lua::Function>() : Lua::Function();
}

void Release(const std::string& templateName) {
  // Gives back one template reference; without the hook this does nothing.
  if (LuaBehaviourTemplates::ReleasePrefab) LuaBehaviourTemplates::ReleasePrefab(templateName, 1);
}

}  // namespace

// --- instance --------------------------------------------------------------------------------

template <class... A>
void LuaBehaviourCore::CallLua(const Lua::Function& fn, const A&... args) {
  // The function is tested first, so an absent callback costs no environment check. When HasTable
  // fails it has already reset the cached functions, possibly fn itself, so the call must not go
  // on.
  if (fn.IsNil()) return;
  if (!HasTable()) return;
  fn.Call<void>(args...);
}

bool LuaBehaviourCore::HasTable() {
  // After DropLua the table is nil and later calls end here, which is why the error is logged
  // once.
  if (_cacheTable.IsNil()) return false;
  if (_cacheTable.IsAlive()) return true;
  Log::Error("LuaBehaviour {0} on '{1}': its Lua environment has been disposed; it calls Lua no more", LuaPath,
             gameObject() ? gameObject()->name : std::string());
  DropLua();
  return false;
}

void LuaBehaviourCore::DropLua() {
  // Lists the table and every cached function; a function newly cached in Init has to be added
  // here too, or it would keep its reference into the disposed environment.
  for (Lua::Ref* r : std::initializer_list<Lua::Ref*>{&_cacheTable, &luaAwake, &luaStart, &luaUpdate, &luaLateUpdate,
                                                      &luaFixedUpdate, &luaOnDestroy, &luaChangeFocused,
                                                      &luaChangePaused, &luaKeyEscape})
    r->Reset();
  SetFrameSteps(0);  // nothing left to call
}

void LuaBehaviourCore::Init() {
  // A table supplied by AddLuaComponentWithLuaTable is kept, and the module's "New" is then not
  // called.
  if (_cacheTable.IsNil()) {
    LuaModule& module = LuaModule::Instance();
    if (!module._luaEnv) throw Lua::Error("LuaBehaviour " + LuaPath + ": there is no Lua environment");
    auto table = module.CreateByNew(LuaPath, AsLuaValue(*module._luaEnv, this));
    // A missing result becomes a nil table, so the check below turns it into an error.
    _cacheTable = table ? *table : Lua::Table();
  }
  if (_cacheTable.IsNil()) throw Lua::Error("LuaBehaviour " + LuaPath + ": New gave no instance table");
  luaAwake = Lookup(_cacheTable, "Awake");
  luaStart = Lookup(_cacheTable, "Start");
  luaUpdate = Lookup(_cacheTable, "Update");
  luaLateUpdate = Lookup(_cacheTable, "LateUpdate");
  luaFixedUpdate = Lookup(_cacheTable, "FixedUpdate");
  luaOnDestroy = Lookup(_cacheTable, "OnDestroy");
  luaChangeFocused = Lookup(_cacheTable, "OnApplicationFocus");
  luaChangePaused = Lookup(_cacheTable, "OnApplicationPause");
  luaKeyEscape = Lookup(_cacheTable, "KeyEscape");
  // Update also follows the focus; the other steps only call their function.
  SetFrameSteps(kUpdateStep | (luaLateUpdate.IsNil() ? 0 : kLateUpdateStep) |
                (luaFixedUpdate.IsNil() ? 0 : kFixedUpdateStep));
}

void LuaBehaviourCore::CopyFrom(const LuaBehaviourCore& source) {
  // The table and functions are not copied, so a copy makes its own Lua instance in Awake instead
  // of sharing the source's.
  LuaPath = source.LuaPath;
  isFocused = source.isFocused;
}

void LuaBehaviourCore::Awake() {
  if (LuaPath.empty()) return;
  // Stops before Init, which would otherwise look up functions in the dead table.
  if (!_cacheTable.IsNil() && !HasTable()) return;  // a table of a disposed environment
  Init();
  CallLua(luaAwake, _cacheTable, this);
}

void LuaBehaviourCore::Start() {
  CallLua(luaStart, _cacheTable);
  lastGcTimer = 0.f;
}

void LuaBehaviourCore::GCHandle() {
  const float dt = Engine::Time::deltaTime;
  // A frame of zero time counts as infinitely fast, which avoids a division by zero.
  m_FPS = dt > 0.f ? 1.f / dt : std::numeric_limits<float>::infinity();
  // From 10, eleven fast frames in a row bring the counter to -1, the first value that passes the
  // test below; one slow frame starts the count over.
  if (m_FPS >= 29.f) --continuefullFrameCount;
  else continuefullFrameCount = 10;
  lastGcTimer += dt;
  // With the default limits, 61 seconds and a counter of -1 collect, 61 seconds and a counter of 3
  // wait, and 601 seconds collect whatever the counter says.
  if ((continuefullFrameCount < 0 && lastGcTimer > float(intervalTimer)) || lastGcTimer > float(intervalTimerForce)) {
    Engine::Resources::UnloadUnusedAssets();
    Engine::GC::Collect();
    continuefullFrameCount = 10;
    lastGcTimer = 0.f;
  }
}

void LuaBehaviourCore::Update() {
  if (!HasTable()) return;
  // Called directly because HasTable has just passed. The calls further down go through CallLua,
  // which checks again, since this one may have run Lua code that changed the state.
  if (!luaUpdate.IsNil()) luaUpdate.Call<void>(_cacheTable);
  if (Engine::Application::isFocused != isFocused) {
    // Stored before the call, so an error thrown by Lua does not make the same change be reported
    // again next frame. The engine's own focus notification leaves isFocused alone, so Lua can
    // hear of one change by both ways.
    isFocused = Engine::Application::isFocused;
    CallLua(luaChangeFocused, _cacheTable, isFocused);
  }
  if (!luaKeyEscape.IsNil() && Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) CallLua(luaKeyEscape, _cacheTable);
}

void LuaBehaviourCore::LateUpdate() { CallLua(luaLateUpdate, _cacheTable); }
void LuaBehaviourCore::FixedUpdate() { CallLua(luaFixedUpdate, _cacheTable); }
void LuaBehaviourCore::OnApplicationFocus(bool hasFocus) { CallLua(luaChangeFocused, _cacheTable, hasFocus); }
void LuaBehaviourCore::OnApplicationPause(bool pauseStatus) { CallLua(luaChangePaused, _cacheTable, pauseStatus); }
// Silent once DropLua has run, because the cached function is nil by then.
void LuaBehaviourCore::OnDestroy() { CallLua(luaOnDestroy, _cacheTable, this); }

// --- registries ------------------------------------------------------------------------------

Engine::GameObject* LuaBehaviourCore::Recorded(LuaBehaviourRegistry& reg, const std::string& templateName) {
  auto it = reg.PrefabDic.find(templateName);
  // Null stands both for no record and for a record whose object is gone; Create tells the two
  // apart with a lookup of its own.
  return it == reg.PrefabDic.end() ? nullptr : it->second.Get();
}

Engine::Ref<Engine::GameObject> LuaBehaviourCore::Create(LuaBehaviourRegistry& reg, const std::string& templateName,
                                                         const std::string& luaPath) {
  Engine::Ref<Engine::GameObject> object = Recorded(reg, templateName);
  if (!object) {
    if (auto stale = reg.PrefabDic.find(templateName); stale != reg.PrefabDic.end()) {
      // Its object was destroyed elsewhere: the record goes, with the template reference it held.
      reg.PrefabDic.erase(stale);
      Release(templateName);
    }
    if (!LuaBehaviourTemplates::Instantiate) {
      Log::Error("{0}.Create {1}: no template instantiation is configured", reg.className, templateName);
      return {};
    }
    object = LuaBehaviourTemplates::Instantiate(templateName);
    if (!object) {
      Log::Error("{0}.Create: the template {1} could not be instantiated", reg.className, templateName);
      return {};
    }
    // Recorded before the component is added: if the Lua set-up throws, the object stays known and
    // the next Create with this name uses it again.
    reg.PrefabDic[templateName] = object;
  }
  // The nil table asks for a new instance, unless the path is already registered on the object;
  // then that component is kept.
  AddLuaComponentWithLuaTable(reg, object.Get(), luaPath, Lua::Table());
  return object;
}

LuaBehaviourCore* LuaBehaviourCore::AddLuaComponentWithLuaTable(LuaBehaviourRegistry& reg, Engine::GameObject* attach,
                                                                const std::string& luaPath, const Lua::Table& luaTable) {
  if (!attach || attach->IsDestroyed())
    throw std::invalid_argument(std::string(reg.className) + ".AddLuaComponent " + luaPath + ": no scene object");
  const int64_t id = attach->GetInstanceID();
  // Adding the same path twice gives back the live component and ignores luaTable. Only a dead
  // handle is erased, and a new component then follows.
  if (auto it = reg.BehaviourList.find(id); it != reg.BehaviourList.end()) {
    auto& components = it->second.components;
    for (auto c = components.begin(); c != components.end(); ++c) {
      if (c->first != luaPath) continue;
      if (c->second) return c->second.Get();
      components.erase(c);  // destroyed elsewhere: bind the path anew
      break;
    }
  } else {
    reg.BehaviourList[id].object = attach;
  }
  LuaBehaviourCore* component = reg.addComponent(*attach);  // its engine creation call finds no path
  if (!component)
    throw std::runtime_error(std::string(reg.className) + ".AddLuaComponent " + luaPath + ": the object '" +
                             attach->name + "' takes no components");
  // Path and table must both be set before Awake, which does nothing without a path and would make
  // a new instance without a table.
  component->LuaPath = luaPath;
  component->_cacheTable = luaTable;
  component->Awake();  // the explicit creation step; an error leaves the component unregistered
  // Looked up again: the Lua set-up may have changed the registries.
  auto& entry = reg.BehaviourList[id];
  entry.object = attach;
  entry.components.emplace_back(luaPath, component);
  return component;
}

std::optional<std::vector<Engine::Ref<LuaBehaviourCore>>> LuaBehaviourCore::GetBehaviours(LuaBehaviourRegistry& reg,
                                                                                          Engine::GameObject* object) {
  if (!object) return std::nullopt;
  auto it = reg.BehaviourList.find(object->GetInstanceID());
  if (it == reg.BehaviourList.end()) return std::nullopt;
  std::vector<Engine::Ref<LuaBehaviourCore>> out;
  // An entry emptied by RemoveBehaviour gives an empty list, while an object that has no entry
  // gives none. Handles of components destroyed elsewhere are copied along.
  for (const auto& [path, c] : it->second.components) out.push_back(c);
  return out;
}

LuaBehaviourCore* LuaBehaviourCore::GetBehaviour(LuaBehaviourRegistry& reg, Engine::GameObject* object,
                                                 const std::string& luaPath) {
  if (!object) return nullptr;
  auto it = reg.BehaviourList.find(object->GetInstanceID());
  if (it == reg.BehaviourList.end()) return nullptr;
  for (const auto& [path, c] : it->second.components)
    if (path == luaPath) return c.Get();
  return nullptr;
}

void LuaBehaviourCore::ReleaseRecords(LuaBehaviourRegistry& reg, const Engine::GameObject& object) {
  for (auto it = reg.PrefabDic.begin(); it != reg.PrefabDic.end();) {
    if (it->second && it->second->GetInstanceID() == object.GetInstanceID()) {
      // The name is copied because erasing the record destroys the key that Release still needs.
      const std::string name = it->first;
      it = reg.PrefabDic.erase(it);
      Release(name);
    } else {
      ++it;
    }
  }
}

void LuaBehaviourCore::RemoveBehaviours(LuaBehaviourRegistry& reg, Engine::GameObject* object, bool destroy) {
  if (!object) return;
  auto it = reg.BehaviourList.find(object->GetInstanceID());
  if (it == reg.BehaviourList.end()) return;
  // The list is moved out and the entry erased before anything is destroyed, so lookups made in
  // the rest of the frame no longer find these components.
  const LuaBehaviourRegistry::Components components = std::move(it->second.components);
  reg.BehaviourList.erase(it);
  // Destroyed at the end of the frame; their "OnDestroy" still runs then.
  for (const auto& [path, c] : components) Engine::Object::Destroy(c.Get());
  if (destroy) {
    // Goes first, since it finds the records by comparing instance ids through live handles.
    ReleaseRecords(reg, *object);
    Engine::Object::Destroy(object);
  }
}

void LuaBehaviourCore::RemoveBehaviour(LuaBehaviourRegistry& reg, Engine::GameObject* object, const std::string& luaPath) {
  if (!object) return;
  auto it = reg.BehaviourList.find(object->GetInstanceID());
  if (it == reg.BehaviourList.end()) return;
  auto& components = it->second.components;
  for (auto c = components.begin(); c != components.end(); ++c) {
    if (c->first != luaPath) continue;
    // Destroyed before the erase, which drops the handle it is reached by.
    Engine::Object::Destroy(c->second.Get());
    components.erase(c);  // the object's entry stays, even when empty
    return;
  }
}

void LuaBehaviourCore::DisposeLuaTable(LuaBehaviourRegistry& reg, bool destroy) {
  // Works on a list of its own, so the registry is already empty while the components are taken
  // down; the clear makes that certain after the move.
  const auto list = std::move(reg.BehaviourList);
  reg.BehaviourList.clear();
  for (const auto& [id, entry] : list) {
    for (const auto& [path, c] : entry.components) {
      if (!c) continue;
      // Dropping the table before the destruction keeps "OnDestroy" from reaching Lua, unlike in
      // RemoveBehaviours, where it still runs.
      c->DropLua();
      Engine::Object::Destroy(c.Get());
    }
    // The object may have been destroyed elsewhere while its entry stayed, so its handle is tested
    // first.
    if (destroy && entry.object) {
      ReleaseRecords(reg, *entry.object);
      Engine::Object::Destroy(entry.object.Get());
    }
  }
}

}  // namespace Halvorn
