// Lua surface of the development runner and the hot-reload marker. Components come from
// AddComponent, so Lua gets no constructors for them.
#include "app/LuaTest.h"
#include "luaenv/LuaHotReload.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterLuaTestLua() {
  Lua::Class<LuaTest>("Halvorn.LuaTest")
      .Base<Main>()
      .StaticProperty("Instance", [] { return LuaTest::Instance.Get(); },
                      [](LuaTest* t) { LuaTest::Instance = t; })
      .Field("secondInitLua", &LuaTest::secondInitLua)
      .Field("bundleName", &LuaTest::bundleName)
      .Field("deviceName", &LuaTest::deviceName)
      .Field("luaSourceDir", &LuaTest::luaSourceDir)
      .Method("DestroyLuaEnv", &LuaTest::DestroyLuaEnv);
  Lua::Class<LuaHotReload>("Halvorn.LuaHotReload").Base<Engine::Component>().Field("IsEnable", &LuaHotReload::IsEnable);
  Engine::ComponentRegistry::Register<LuaTest>("Halvorn.LuaTest");
  Engine::ComponentRegistry::Register<LuaHotReload>("Halvorn.LuaHotReload");
}

}  // namespace Halvorn
