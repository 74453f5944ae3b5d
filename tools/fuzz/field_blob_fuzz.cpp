// Fuzzes the field blob decoder: one stored field value of a scene-configured Lua component,
// decoded into a Lua table with its object references resolved (lua values run, within a budget).
#include <cstddef>
#include <cstdint>

#include "luaenv/LuaFieldDeclarations.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/Error.h"
#include "tools/fuzz/FuzzSupport.h"

namespace {

struct Setup {
  Setup() {
    Fuzz::Quiet();
    Lua::RegisterEngineLua();
    first = Engine::GameObject::Create("first");
    second = Engine::GameObject::Create("second");
    refs = {Engine::Ref<Engine::Object>(first.Get()), Engine::Ref<Engine::Object>(second.Get())};
  }
  Fuzz::BoundedLua lua;
  Engine::Ref<Engine::GameObject> first, second;
  LuaBehaviour::ObjectList refs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  setup.lua.NewInput();
  try {
    Lua::Table table = setup.lua.State().NewTable();
    LuaBehaviour::SerializeTypeDataFactoy::SetData("v", table, Fuzz::Bytes(data, size), setup.refs);
  } catch (const Lua::Error&) {
    // a lua value that does not compile or raises
  }
  setup.lua.EndInput();
  return 0;
}
