// Lua surface of LuaModule. LuaMgr and CustomLuaExtension are not reachable from Lua.
#include "luaenv/LuaModule.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterLuaModuleLua() {
  Lua::Class<LuaModule>("Halvorn.LuaModule")
      .StaticProperty("Instance", [] { return &LuaModule::Instance(); })
      .Property("_luaEnv", [](const LuaModule& m) { return m._luaEnv != nullptr; })
      .Method("LuaFileExist", &LuaModule::LuaFileExist)
      .StaticMethod("CustomLoader",
                    [](std::string filepath) -> std::tuple<std::optional<std::string>, std::string> {
                      auto bytes = LuaModule::CustomLoader(filepath);
                      return {bytes, filepath};
                    })
      .StaticMethod("ReCreate", &LuaModule::ReCreate)
      .Method("CreateByNew", &LuaModule::CreateByNew)
      .Method("Import", &LuaModule::Import)
      .Method("CallScript", &LuaModule::CallScript)
      .Method("ClearAllCache", &LuaModule::ClearAllCache)
      .Method("Dispose", &LuaModule::Dispose);
}

}  // namespace Halvorn
