#pragma once
// Halvorn::PreLuaBehaviour: the Lua-driven component of Halvorn::LuaBehaviour (app/LuaBehaviour.h)
// with registries of its own, so Lua can keep a second population of components apart and find
// and dispose it separately.
#include "luaenv/LuaBehaviourBase.h"

namespace Halvorn {

class PreLuaBehaviour final : public LuaBehaviourOf<PreLuaBehaviour> {
 public:
  static constexpr const char* kClassName = "PreLuaBehaviour";
};

}  // namespace Halvorn
