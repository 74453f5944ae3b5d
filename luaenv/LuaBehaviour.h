#pragma once
// Halvorn::LuaBehaviour: the Lua-driven component that Lua attaches to scene objects at run time
// (Lua: Halvorn.LuaBehaviour.AddLuaComponent(go, "Game/Hero")). Its behaviour and static
// operations are LuaBehaviourOf's (app/LuaBehaviourBase.h), on registries of its own; the same
// component with separate registries is Halvorn::PreLuaBehaviour (app/PreLuaBehaviour.h).
//
// Not to be confused with the scene-configured LuaBehaviour::LuaBehaviour that templates carry
// (app/SceneLuaBehaviour.h).
#include "luaenv/LuaBehaviourBase.h"

namespace Halvorn {

class LuaBehaviour final : public LuaBehaviourOf<LuaBehaviour> {
 public:
  static constexpr const char* kClassName = "LuaBehaviour";
};

// Installs the Lua surface of Halvorn.LuaBehaviour and Halvorn.PreLuaBehaviour; once per process.
void RegisterLuaBehaviourLua();
// Registers the component types with the engine's component registry ("Halvorn.LuaBehaviour",
// "Halvorn.PreLuaBehaviour", and the scene-configured "LuaBehaviour.LuaBehaviour" with its template
// field setter); once at start-up.
void RegisterLuaComponentTypes();

}  // namespace Halvorn
