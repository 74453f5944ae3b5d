// Lua surface of LuaModule. LuaMgr and CustomLuaExtension are not reachable from Lua.
//   LuaModule.Instance            read: the instance; write: nil lets go of it (the next use
//                                 makes a new instance and environment), the instance itself
//                                 changes nothing, anything else is an error
//   LuaModule.Instance._luaEnv    read: the environment (Halvorn.LuaEnv, with IsDisposed) or nil;
//                                 write: an environment read earlier, or nil (LuaModule::
//                                 SetEnvironment: the replaced one is disposed two frames later,
//                                 never inside the running call)
// Lua holds an environment weakly: a handle never keeps its environment alive.
#include <memory>
#include <stdexcept>

#include "luaenv/LuaModule.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

struct LuaEnv {
  std::weak_ptr<Lua::State> env;

  bool IsDisposed() const {
    auto e = env.lock();
    return !e || e->IsDisposed();
  }
};

}  // namespace

void RegisterLuaModuleLua() {
  Lua::Class<LuaEnv>("Halvorn.LuaEnv").Property("IsDisposed", &LuaEnv::IsDisposed);
  Lua::Class<LuaModule>("Halvorn.LuaModule")
      .StaticProperty("Instance", [] { return &LuaModule::Instance(); },
                      [](LuaModule* m) {
                        if (!m) return LuaModule::ForgetInstance();
                        if (m != &LuaModule::Instance())
                          throw std::invalid_argument("LuaModule.Instance: only nil or the current instance");
                      })
      .Property("_luaEnv",
                [](const LuaModule& m) { return m._luaEnv ? std::optional<LuaEnv>(LuaEnv{m._luaEnv}) : std::nullopt; },
                [](LuaModule& m, const LuaEnv* e) {
                  if (!e) return m.SetEnvironment(nullptr);
                  auto env = e->env.lock();
                  if (!env) throw std::invalid_argument("LuaModule._luaEnv: that environment is gone");
                  m.SetEnvironment(std::move(env));
                })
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
