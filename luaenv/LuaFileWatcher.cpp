#include "luaenv/LuaFileWatcher.h"

#include <filesystem>

#include "core/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"

namespace Halvorn {

namespace {

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// "hotfix" as a function of one text, or none.
LuaFileWatcher::ReloadDelegate ReadHotfix(Lua::State& luaEnv) {
  auto hotfix = luaEnv.Global<Lua::Value>("hotfix");
  if (hotfix.GetType() != Lua::Value::Type::Function) return nullptr;
  return [f = hotfix.As<Lua::Function>()](const std::string& name) { f.Call<void>(name); };
}

}  // namespace

void LuaFileWatcher::CreateLuaFileWatcher(Lua::State& luaEnv, std::string folder) {
  DisposeWatcher();
  ReloadDelegate hotfix = ReadHotfix(luaEnv);
  if (!hotfix) {
    Log::Info("没有热重载方法");
    return;
  }
  ReloadFunction = std::move(hotfix);
  if (folder.empty())
    folder = std::filesystem::path(Engine::Application::dataPath).parent_path().string() + "/Product/Lua/v2/";
  else if (folder.back() != '/')
    folder += '/';
  Log::Info("开始监听lua文件变化 {0}", folder);
  LuaPath = folder;
  Instance = std::make_unique<DirectoryWatcher>(folder, &LuaFileOnChanged);
  ReloadFunction = ReadHotfix(luaEnv);
}

void LuaFileWatcher::DisposeWatcher() {
  if (Instance) Instance->Dispose();
  Instance.reset();
}

void LuaFileWatcher::LuaFileOnChanged(const std::string& fullPath) {
  const std::string p = ReplaceAll(fullPath, ".lua", "");
  Engine::EngineLog::Log("require:" + p);
  const size_t at = LuaPath.empty() ? std::string::npos : p.find(LuaPath);
  if (at == std::string::npos) {
    Engine::EngineLog::LogWarning("hot reload: " + fullPath + " is outside " + LuaPath + ", skipped");
    return;
  }
  const std::string name = ReplaceAll(p.substr(at + LuaPath.size()), "\\", ".");
  Engine::EngineLog::Log("require:" + name);
  std::lock_guard lock(_lock);
  _changedFiles.insert(name);
}

// The names are taken out of the set so that the lock is not held while Lua runs: a reload
// that disposes the watcher would otherwise wait for a watcher thread waiting for the lock.
// On an error they go back, merged with what arrived meanwhile.
void LuaFileWatcher::Reload() {
  if (!ReloadFunction) return;
  std::set<std::string> names;
  {
    std::lock_guard lock(_lock);
    names.swap(_changedFiles);
  }
  try {
    for (const std::string& name : names) {
      ReloadFunction(name);
      Engine::EngineLog::Log("Reload:" + name);
    }
  } catch (...) {
    std::lock_guard lock(_lock);
    _changedFiles.merge(names);
    throw;
  }
}

std::vector<std::string> LuaFileWatcher::ChangedFiles() {
  std::lock_guard lock(_lock);
  return {_changedFiles.begin(), _changedFiles.end()};
}

}  // namespace Halvorn
