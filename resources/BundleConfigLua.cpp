// Lua surface of the bundle-name maps (Halvorn.BundleConfig), the rule record
// (Halvorn.BundleSetting) and Halvorn.BundlePackStrategy. The maps reach Lua as tables (copies;
// setting a cache property replaces the map). GetBundleSetting's out parameters come back as
// extra results: local found, bundlePath, dirPath = BundleConfig.GetBundleSetting(path).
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
      .StaticMethod("LuaFileMap", [] { return Copy(C::LuaFileMap()); })
      .StaticMethod("BundleNameMap", [] { return Copy(C::BundleNameMap()); })
      .StaticMethod("BundlePathMap", [] { return Copy(C::BundlePathMap()); })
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
