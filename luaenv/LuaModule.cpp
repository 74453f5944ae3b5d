#include "luaenv/LuaModule.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/Log.h"
#include "core/LuaHooks.h"
#include "luaenv/LuaBehaviourBase.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Task.h"
#include "platform/lua/Function.h"
#include "platform/lua/pb/LuaPb.h"
#include "resources/ResMgr.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace Halvorn {

namespace {

std::unique_ptr<LuaModule>& InstanceSlot() {
  static std::unique_ptr<LuaModule> instance;
  return instance;
}

// Instances Lua let go of: kept for the process's life, since a call still running may hold one.
std::vector<std::unique_ptr<LuaModule>>& Retired() {
  static auto* retired = new std::vector<std::unique_ptr<LuaModule>>;
  return *retired;
}

// Runs require(path) as the chunk "chunk". The path travels as an argument, never as chunk text,
// so no module name can change what the chunk does. Lua 5.4's require also returns the loader's
// data (the file name) on a module's first load; the parentheses keep the result to the module's
// value, the same on every call.
std::vector<Lua::Value> RequireChunk(Lua::State& env, const std::string& path) {
  Lua::Function chunk = env.LoadBuffer("return (require(...))", "chunk");
  return chunk.Call<std::vector<Lua::Value>>(path);
}

std::string ToLowerInvariant(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Disposes a replaced environment two frames later, so objects of the old Lua state that other
// parts still call stay valid until then. One that became current again meanwhile (Lua wrote it
// back) stays.
Engine::Task<void> DisposeLater(std::shared_ptr<Lua::State> old) {
  co_await Engine::DelayFrame(2);
  const auto& slot = InstanceSlot();
  if (slot && slot->_luaEnv == old) co_return;
  Engine::EngineLog::LogDebug("释放lua环境");
  old->Dispose();
}

}  // namespace

LuaModule::LuaModule() {
  _luaEnv = MakeEnvironment();
  // The helpers below the Lua environment reach the current one through these.
  LuaHooks::Environment = [] { return Instance()._luaEnv; };
  LuaHooks::Import = [](const std::string& path) { return Instance().Import(path); };
}

LuaModule& LuaModule::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot.reset(new LuaModule());
  return *slot;
}

void LuaModule::SetEnvironment(std::shared_ptr<Lua::State> env) {
  if (env == _luaEnv) return;
  if (env && env->IsDisposed()) throw Lua::Error("a disposed Lua environment cannot become the current one");
  if (_luaEnv) DisposeLater(_luaEnv).Forget();
  _luaEnv = std::move(env);
  ClearAllCache();
}

void LuaModule::ForgetInstance() {
  auto& slot = InstanceSlot();
  if (!slot) return;
  if (slot->_luaEnv) DisposeLater(slot->_luaEnv).Forget();
  Retired().push_back(std::move(slot));
}

void LuaModule::ResetForTests() {
  auto& slot = InstanceSlot();
  if (slot && slot->_luaEnv) slot->_luaEnv->Dispose();
  slot.reset();
}

std::shared_ptr<Lua::State> LuaModule::MakeEnvironment() {
  // Lua components made from templates get them from the asset requests, whichever component
  // (the app, the development runner, a test) makes the environment.
  LuaBehaviourTemplates::Instantiate = [](const std::string& name) { return ResMgr::Instance().Instantiate(name); };
  LuaBehaviourTemplates::ReleasePrefab = [](const std::string& name, int count) {
    if (count > 0) ResMgr::Instance().ReleasePrefab(name, static_cast<uint32_t>(count));
  };
  auto env = std::make_shared<Lua::State>();
  env->AddLoader(&LuaModule::CustomLoader);
  CustomLuaExtension::RegisterAll(*env);
  return env;
}

Lua::Value LuaModule::CallScript(const std::string& path) {
  if (!_luaEnv) throw Lua::Error("the Lua environment is disposed");
  auto results = RequireChunk(*_luaEnv, path);
  return results.empty() ? Lua::Value() : results.front();
}

std::optional<Lua::Table> LuaModule::CreateByNew(const std::string& luaPath, const Lua::Value& target) {
  Lua::Value module = CallScript(luaPath);
  if (module.GetType() != Lua::Value::Type::Table)
    throw Lua::Error("CreateByNew: module " + luaPath + " is a " + module.TypeName() + ", not a table");
  Lua::Value fn = module.As<Lua::Table>().Get<Lua::Value>("New");
  if (fn.GetType() != Lua::Value::Type::Function)
    throw Lua::Error("CreateByNew: module " + luaPath + " has no function New");
  auto results = fn.As<Lua::Function>().Call<std::vector<Lua::Value>>(target);
  if (results.empty()) throw Lua::Error("CreateByNew: New of " + luaPath + " returned nothing");
  if (results.front().GetType() != Lua::Value::Type::Table) return std::nullopt;
  return results.front().As<Lua::Table>();
}

bool LuaModule::LuaFileExist(const std::string& filePath) { return ResMgr::LuaFileExist(filePath); }

std::optional<std::string> LuaModule::CustomLoader(std::string& filepath) {
  std::string name = ToLowerInvariant(filepath) + ".lua";
  auto bytes = ResMgr::GetLuaFile(name);
  filepath = name;
  if (!bytes) return std::nullopt;
  if (bytes->empty()) {
    Log::Error("Load Lua file failed : {0}", name);
    return std::nullopt;
  }
  return bytes;
}

void LuaModule::ReCreate() {
  auto& self = Instance();
  if (self._luaEnv) {
    DisposeLater(self._luaEnv).Forget();
    self._luaEnv.reset();
    self.ClearAllCache();
  }
  self._luaEnv = MakeEnvironment();
}

void LuaModule::Dispose() {
  if (_luaEnv) _luaEnv->Dispose();
  _luaEnv.reset();
  ClearAllCache();
}

void CustomLuaExtension::RegisterAll(Lua::State& env) {
  env.AddBuildin("pb", &luaopen_pb);
  env.AddBuildin("CJson", &luaopen_cjson);
}

std::map<std::string, std::shared_ptr<LuaMgr>>& LuaMgr::Instances() {
  static std::map<std::string, std::shared_ptr<LuaMgr>> instances;
  return instances;
}

LuaMgr::LuaMgr(const std::string& t) : tag(t.empty() ? "chunk" : t) {}

std::shared_ptr<LuaMgr> LuaMgr::Create(const std::string& t) {
  std::shared_ptr<LuaMgr> mgr(new LuaMgr(t));
  auto& slot = Instances()[mgr->tag];
  if (slot) slot->Dispose();
  slot = mgr;
  mgr->InitLuaMgr();
  return mgr;
}

// An empty tag is looked up as the constructor registers it, under "chunk".
std::shared_ptr<LuaMgr> LuaMgr::GetInstance(const std::string& t) {
  auto& all = Instances();
  auto it = all.find(t.empty() ? "chunk" : t);
  if (it != all.end()) return it->second;
  return Create(t);
}

void LuaMgr::InitLuaMgr() {
  _luaEnv = std::make_shared<Lua::State>();
  _luaEnv->AddLoader(&LuaMgr::CustomLoader);
  CustomLuaExtension::RegisterAll(*_luaEnv);
}

Lua::Value LuaMgr::CallScript(const std::string& path) {
  if (!_luaEnv) throw Lua::Error("the Lua environment is disposed");
  auto results = RequireChunk(*_luaEnv, path);
  if (results.empty()) return Lua::Value();
  if (results.size() == 1) return results.front();
  Lua::Table list = _luaEnv->NewTable();
  for (size_t i = 0; i < results.size(); ++i) list.Set(int64_t(i + 1), results[i]);
  return Lua::Value(list);
}

bool LuaMgr::LuaFileExist(const std::string& filePath) { return ResMgr::LuaFileExist(filePath); }

void LuaMgr::Dispose() {
  if (_luaEnv) _luaEnv->Dispose();
  _luaEnv.reset();
}

}  // namespace Halvorn
