#pragma once
// The one Lua environment of the app. It is made with a module loader that reads Lua sources
// through the resource manager's Lua source lookup and with the built-in libraries "pb" and
// "CJson"; the framework runs modules by name on it, instantiates Lua class modules for Lua-driven
// components, and a soft restart replaces it (the old one is disposed two frames later).
// Errors raised by Lua reach the callers of CallScript, Import and CreateByNew as Lua::Error.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/lua/State.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"

namespace Halvorn {

class LuaModule {
 public:
  // The one instance; the first use creates it and its first environment.
  static LuaModule& Instance();

  // The current environment; absent only after Dispose.
  std::shared_ptr<Lua::State> _luaEnv;
  // Cleared by ClearAllCache; nothing adds entries.
  std::map<std::string, Lua::Value> _importCache;

  // Runs require(path) in the environment (chunk name "chunk") and returns its value.
  Lua::Value CallScript(const std::string& path);
  Lua::Value Import(const std::string& fileName) { return CallScript(fileName); }
  // Instantiates the Lua class module luaPath: its "New" called with target; a table result, or
  // none for any other value. Raises when the module is not a table, has no function "New", or
  // "New" returns nothing.
  std::optional<Lua::Table> CreateByNew(const std::string& luaPath, const Lua::Value& target);
  bool LuaFileExist(const std::string& filePath);

  // The module loader: module name -> lower-case file name + ".lua" -> the Lua source lookup.
  // Rewrites `filepath` to the file actually read. None when the source is missing or empty.
  static std::optional<std::string> CustomLoader(std::string& filepath);
  // Replaces the environment; the old one is disposed two frames later.
  static void ReCreate();
  void ClearAllCache() { _importCache.clear(); }
  void Dispose();

  // A new environment with the module loader and the built-in libraries.
  static std::shared_ptr<Lua::State> MakeEnvironment();

  // Makes `env` the current environment (none: absent, as after Dispose). The one it replaces
  // is disposed two frames later, as ReCreate does, unless it is current again by then. Lua::Error
  // for a disposed environment.
  void SetEnvironment(std::shared_ptr<Lua::State> env);
  // Lets go of the instance: the next use of Instance makes a new one with a new environment;
  // this one's environment is disposed two frames later. The old object itself stays valid (a
  // running call may hold it).
  static void ForgetInstance();

  // Forgets the instance and disposes its environment (tests).
  static void ResetForTests();

 private:
  LuaModule();
  void OpenLuaDebug() {}
};

// Registers "pb" and then "CJson" as built-in libraries that require opens.
class CustomLuaExtension {
 public:
  static void RegisterAll(Lua::State& env);
};

// Further environments keyed by a tag, built the same way. Nothing in the framework creates one.
class LuaMgr {
 public:
  // A new instance under `tag` ("chunk" when empty); an instance already under that tag is
  // disposed and replaced in the registry.
  static std::shared_ptr<LuaMgr> Create(const std::string& tag);
  // The instance of the tag, made when there is none yet.
  static std::shared_ptr<LuaMgr> GetInstance(const std::string& tag);

  std::shared_ptr<Lua::State> _luaEnv;
  std::string tag;

  // The chunk's only result when exactly one came back, else the whole list (none when empty).
  Lua::Value CallScript(const std::string& path);
  static std::optional<std::string> CustomLoader(std::string& filepath) { return LuaModule::CustomLoader(filepath); }
  static bool LuaFileExist(const std::string& filePath);
  void Dispose();

  static std::map<std::string, std::shared_ptr<LuaMgr>>& Instances();

 private:
  explicit LuaMgr(const std::string& tag);
  void InitLuaMgr();
};

// Installs the Lua surface of LuaModule; once per process.
void RegisterLuaModuleLua();

}  // namespace Halvorn
