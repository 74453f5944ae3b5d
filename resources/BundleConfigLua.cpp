// Lua surface of the bundle-name maps (Halvorn.BundleConfig), the rule record
// (Halvorn.BundleSetting) and Halvorn.BundlePackStrategy. The map getters hand Lua one table per
// map (made once, until the map is replaced); the cache properties are copies, and setting one
// replaces the map. GetBundleSetting's out parameters come back as
// extra results: local found, bundlePath, dirPath = BundleConfig.GetBundleSetting(path).
#include <lua.hpp>

#include <map>
#include <utility>

#include "platform/lua/Class.h"
#include "resources/BundleConfig.h"

namespace Halvorn {

namespace {

using NameMap = BundleConfig::NameMap;

std::optional<NameMap> Copy(const std::shared_ptr<NameMap>& map) {
  return map ? std::optional<NameMap>(*map) : std::nullopt;
}

std::shared_ptr<NameMap> Share(const std::optional<NameMap>& map) {
  return map ? std::make_shared<NameMap>(*map) : nullptr;
}

// The map as one Lua table per map: while the framework keeps the same map, every call hands Lua
// the same table instead of copying the whole map again (a map is replaced, never edited, when
// the configuration reloads). Like the map itself it is shared: what Lua sets in it stays.
int PushMapView(lua_State* L, const std::shared_ptr<NameMap>& map, const char* slot) {
  if (!map) {
    lua_pushnil(L);
    return 1;
  }
  // Which map each environment's table was made from; weak, so a map freed and another made at
  // the same address is never taken for the old one.
  static std::map<std::pair<const void*, std::string>, std::weak_ptr<NameMap>> madeFrom;
  static const char kViews = 0;  // the registry key of the environment's tables
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kViews) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kViews);
  }
  auto& source = madeFrom[{lua_topointer(L, -1), std::string(slot)}];  // by the environment's table
  if (lua_getfield(L, -1, slot) == LUA_TTABLE && source.lock() == map) {
    lua_remove(L, -2);
    return 1;
  }
  lua_pop(L, 1);
  Lua::Stack<NameMap>::Push(L, *map);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, slot);
  lua_remove(L, -2);
  source = map;
  return 1;
}

int BundleNameMapLua(lua_State* L) { return PushMapView(L, BundleConfig::BundleNameMap(), "BundleNameMap"); }
int BundlePathMapLua(lua_State* L) { return PushMapView(L, BundleConfig::BundlePathMap(), "BundlePathMap"); }
int LuaFileMapLua(lua_State* L) { return PushMapView(L, BundleConfig::LuaFileMap(), "LuaFileMap"); }

}  // namespace

void RegisterBundleConfigLua() {
  Lua::Enum<BundlePackStrategy>("Halvorn.BundlePackStrategy", {{"LastDir", 0}, {"SubDirOrFile", 1}, {"SingleFile", 2}});

  Lua::Class<BundleSetting>("Halvorn.BundleSetting")
      .Constructor<>()
      .Field("Dir", &BundleSetting::Dir)
      .Field("Ignores", &BundleSetting::Ignores)
      .Field("Strategy", &BundleSetting::Strategy)
      .Field("SingleNameStrip", &BundleSetting::SingleNameStrip)
      .Field("SingleBundleStrip", &BundleSetting::SingleBundleStrip)
      .Field("UsedMD5Name", &BundleSetting::UsedMD5Name)
      .Method("GetBundleName", &BundleSetting::GetBundleName);

  static const std::string baseDir = BundleConfig::BaseDir;
  using C = BundleConfig;
  Lua::Class<BundleConfig>("Halvorn.BundleConfig")
      .StaticField("BaseDir", &baseDir)
      .StaticField("Default", &C::Default)
      .StaticProperty("LuaFileMapCache", [] { return Copy(C::LuaFileMapCache); },
                      [](std::optional<NameMap> m) { C::LuaFileMapCache = Share(m); })
      .StaticProperty("BundleNameMapCache", [] { return Copy(C::BundleNameMapCache); },
                      [](std::optional<NameMap> m) { C::BundleNameMapCache = Share(m); })
      .StaticProperty("BundlePathMapCache", [] { return Copy(C::BundlePathMapCache); },
                      [](std::optional<NameMap> m) { C::BundlePathMapCache = Share(m); })
      .StaticMethod("Packs", &C::Packs)
      .StaticMethod("LuaFileMap", &LuaFileMapLua)
      .StaticMethod("BundleNameMap", &BundleNameMapLua)
      .StaticMethod("BundlePathMap", &BundlePathMapLua)
      .StaticMethod("ReadJson", [](const std::string& content) { return Copy(C::ReadJson(content)); })
      .StaticMethod("ReadJsonReverse", [](const std::string& content) { return Copy(C::ReadJsonReverse(content)); })
      .StaticMethod("GetFirstDir", &C::GetFirstDir)
      .StaticMethod("GetBundleSetting",
                    [](const std::string& filepath)
                        -> std::tuple<bool, std::optional<std::string>, std::optional<std::string>> {
                      std::optional<std::string> bundlePath, dirPath;
                      bool found = C::GetBundleSetting(filepath, bundlePath, dirPath);
                      return {found, bundlePath, dirPath};
                    })
      .StaticMethod("Reset", &C::Reset);
}

}  // namespace Halvorn
