// Lua surface of the Lua-driven components Halvorn.LuaBehaviour and Halvorn.PreLuaBehaviour (the
// same members, each on its own registries), and the registration of every Lua component type with
// the engine's component registry. Components Lua binds come from AddLuaComponent; the
// constructor makes one outside the scene, owned by Lua, that is never set up (see
// platform/lua/DetachedComponent.h). Behaviours and BehaviourList read as copies ({[object] = {[path] = component}} for
// BehaviourList; objects destroyed meanwhile are left out) and are replaced by assigning a whole
// table.
#include <lua.hpp>

#include <mutex>

#include "luaenv/LuaBehaviour.h"
#include "luaenv/PreLuaBehaviour.h"
#include "platform/lua/DetachedComponent.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

// Inner level of the Behaviours map, from Lua path to component. The registry keeps the same shape
// with LuaBehaviourCore references, so the getter and setter below convert entry by entry.
template <class Self>
using PathMap = std::map<std::string, Engine::Ref<Self>>;

template <class Self>
std::map<std::string, PathMap<Self>> GetBehavioursMap() {
  std::map<std::string, PathMap<Self>> out;
  // out[key] is touched only in the inner loop, so a key whose path map is empty does not appear
  // in the copy.
  for (const auto& [key, paths] : Self::Registry().Behaviours)
    for (const auto& [path, c] : paths) out[key][path] = c.template As<Self>();
  return out;
}

template <class Self>
void SetBehavioursMap(const std::map<std::string, PathMap<Self>>& value) {
  auto& target = Self::Registry().Behaviours;
  // Clearing first makes this a replacement, not a merge: assigning an empty table empties the
  // map. A key without paths leaves no entry, and no destroy call is made for components that drop
  // out.
  target.clear();
  for (const auto& [key, paths] : value)
    for (const auto& [path, c] : paths) target[key][path] = Engine::Ref<LuaBehaviourCore>(c.Get());
}

template <class Self>
Lua::Pushed PushBehaviourList(lua_State* L) {
  const auto& list = Self::Registry().BehaviourList;
  lua_createtable(L, 0, static_cast<int>(list.size()));
  for (const auto& [id, entry] : list) {
    // Skipping before anything is pushed keeps the stack level for the next round.
    if (!entry.object) continue;
    Lua::Stack<Engine::GameObject*>::Push(L, entry.object.Get());
    lua_createtable(L, 0, static_cast<int>(entry.components.size()));
    for (const auto& [path, c] : entry.components) {
      lua_pushlstring(L, path.data(), path.size());
      Lua::Stack<Self*>::Push(L, static_cast<Self*>(c.Get()));
      // The inner table is at -3, the path at -2 and the component at -1; lua_rawset pops the last
      // two. components is a sequence, so of two entries with the same path the later one wins.
      lua_rawset(L, -3);
    }
    // Same layout one level up: outer table, object, filled inner table. Afterwards only the outer
    // table remains, the one value returned.
    lua_rawset(L, -3);
  }
  return {1};
}

template <class Self>
void SetBehaviourList(lua_State*, const Lua::Table& value) {
  // Built aside and moved in at the end, so a conversion that throws half-way leaves the
  // registry's previous list in place.
  std::map<int64_t, LuaBehaviourRegistry::ObjectEntry> list;
  for (const auto& [key, paths] : value) {
    auto* object = key.template As<Engine::GameObject*>();
    if (!object) continue;
    // Entries are keyed by instance ID, so two keys that resolve to the same object share one
    // entry and their components are appended together.
    auto& entry = list[object->GetInstanceID()];
    entry.object = object;
    for (const auto& [path, c] : paths.template As<Lua::Table>())
      entry.components.emplace_back(path.template As<std::string>(), c.template As<Self*>());
  }
  Self::Registry().BehaviourList = std::move(list);
}

template <class Self>
void RegisterPopulation(const std::string& path) {
  using Object = Engine::GameObject;
  using Text = const std::string&;
  // Each lambda fixes one argument list, which lets a name such as GetBehaviours be registered
  // twice, for an object and for a template name. LuaTable gets only a getter.
  Lua::Class<Self>(path)
      .template Base<Engine::Component>()
      .Constructor(&Lua::NewDetachedComponent<Self>)
      .StaticMethod("Create", [](Text templateName, Text luaPath) { return Self::Create(templateName, luaPath); })
      .StaticMethod("AddLuaComponent", [](Object* attach, Text luaPath) { return Self::AddLuaComponent(attach, luaPath); })
      .StaticMethod("AddLuaComponentWithLuaTable",
                    [](Object* attach, Text luaPath, const Lua::Table& table) {
                      return Self::AddLuaComponentWithLuaTable(attach, luaPath, table);
                    })
      .StaticMethod("GetBehaviours", [](Object* object) { return Self::GetBehaviours(object); })
      .StaticMethod("GetBehaviours", [](Text templateName) { return Self::GetBehaviours(templateName); })
      .StaticMethod("GetBehaviour", [](Object* object, Text luaPath) { return Self::GetBehaviour(object, luaPath); })
      .StaticMethod("GetBehaviour", [](Text templateName, Text luaPath) { return Self::GetBehaviour(templateName, luaPath); })
      .StaticMethod("RemoveBehaviours", [](Object* object, bool destroy) { Self::RemoveBehaviours(object, destroy); })
      .StaticMethod("RemoveBehaviours", [](Text templateName, bool destroy) { Self::RemoveBehaviours(templateName, destroy); })
      .StaticMethod("RemoveBehaviour", [](Object* object, Text luaPath) { Self::RemoveBehaviour(object, luaPath); })
      .StaticMethod("RemoveBehaviour", [](Text templateName, Text luaPath) { Self::RemoveBehaviour(templateName, luaPath); })
      .StaticMethod("DisposeLuaTable", [](bool destroy) { Self::DisposeLuaTable(destroy); })
      .StaticProperty("Behaviours", &GetBehavioursMap<Self>, &SetBehavioursMap<Self>)
      .StaticProperty("BehaviourList", &PushBehaviourList<Self>, &SetBehaviourList<Self>)
      .Property("LuaTable", [](const Self& s) { return Lua::Value(s.LuaTable()); })
      .Field("LuaPath", &Self::LuaPath)
      .Field("isFocused", &Self::isFocused);
}

}  // namespace

void RegisterLuaBehaviourLua() {
  // Repeated calls do nothing. If a registration throws, the flag stays unset and the next call
  // runs the whole body again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPopulation<LuaBehaviour>("Halvorn.LuaBehaviour");
    RegisterPopulation<PreLuaBehaviour>("Halvorn.PreLuaBehaviour");
  });
}

// Field declarations may use these names as types only once this has run, because
// SerializeTypeDataFactoy::ConvertToType looks component names up in the same registry.
void RegisterLuaComponentTypes() {
  Engine::ComponentRegistry::Register<LuaBehaviour>("Halvorn.LuaBehaviour");
  Engine::ComponentRegistry::Register<PreLuaBehaviour>("Halvorn.PreLuaBehaviour");
  // The leading :: is required: inside Halvorn, plain LuaBehaviour means the class
  // Halvorn::LuaBehaviour and hides the global namespace of that name.
  Engine::ComponentRegistry::Register<::LuaBehaviour::LuaBehaviour>("LuaBehaviour.LuaBehaviour");
}

}  // namespace Halvorn
