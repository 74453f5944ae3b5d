#pragma once
// The bundle-name maps and the packing rules.
//
// Resources are addressed by path, bundles by name. The configuration bundle "confs" carries
// three text assets: "bundle" (the packing rules), "bundlenamemap" (lower-case resource path or
// folder below BaseDir -> bundle name) and "filetobundle" (lower-case Lua source path -> a path
// whose first segment names its Lua group, the bundle "lgame/" + group). BundleConfig reads and
// caches them, and derives a bundle name from the rules itself (GetBundleSetting): the packer
// names every bundle with it, and the editor uses it when it reads the project folders.
//
// The editor is the setting in which BundleEditor::ProjectRoot is set (the packer sets it): the
// rules then come from the project file, Packs() is rebuilt on every call, and the name maps start
// empty and are filled by GetBundleSetting. Everything is static; main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/BundleSetting.h"

namespace Engine {
class AssetBundle;
}

namespace Halvorn {

class BundleConfig {
 public:
  using NameMap = std::unordered_map<std::string, std::string>;

  static constexpr const char* BaseDir = "Assets/BundleResources";
  // Offered to Lua; the framework does not use it.
  static inline BundleSetting Default = [] {
    BundleSetting s;
    s.Dir = BaseDir;
    s.Strategy = BundlePackStrategy::LastDir;
    s.UsedMD5Name = true;
    return s;
  }();

  static inline std::optional<std::vector<BundleSetting>> cachedPacks;
  static inline std::shared_ptr<NameMap> LuaFileMapCache;
  static inline std::shared_ptr<NameMap> BundleNameMapCache;
  static inline std::shared_ptr<NameMap> BundlePathMapCache;
  // The rules by Dir, built on the first GetBundleSetting that finds rules; Reset keeps it.
  static inline std::optional<std::unordered_map<std::string, BundleSetting>> BundleSettingDic;

  // Where the configuration bundle comes from, when set (tests); otherwise ResMgr::ConfBundle().
  static inline std::function<std::shared_ptr<Engine::AssetBundle>()> ConfBundleSource;
  // The text of a text asset of the configuration bundle; none (logged when the bundle lacks it)
  // while there is no configuration bundle or no such asset.
  static std::optional<std::string> ConfText(const std::string& assetName);

  // The rules in BundleEditor::GetConf order.
  static std::vector<BundleSetting> Packs();
  // The cached maps, read on first use; none (and nothing cached) while the configuration bundle
  // is missing or its text does not parse. In the editor BundleNameMap and BundlePathMap are
  // empty maps that GetBundleSetting fills.
  static std::shared_ptr<NameMap> LuaFileMap();
  static std::shared_ptr<NameMap> BundleNameMap();
  static std::shared_ptr<NameMap> BundlePathMap();
  // A JSON object of texts -> map (none when it does not parse or a value is not a text).
  static std::shared_ptr<NameMap> ReadJson(const std::string& content);
  // The same, value -> key. A value named by several keys keeps its first key (with a warning).
  static std::shared_ptr<NameMap> ReadJsonReverse(const std::string& content);
  // Empty when `path` has no "/" after its first character; else the text before the first "/"
  // once leading "/" are removed.
  static std::string GetFirstDir(const std::string& path);
  // Derives the bundle name (`bundlePath`) and map key (`dirPath`) of a resource path below
  // BaseDir from the rules, and enters them in both maps (a key or bundle already there keeps its
  // first partner). False, both outputs none, when no rule applies.
  static bool GetBundleSetting(const std::string& filepath, std::optional<std::string>& bundlePath,
                               std::optional<std::string>& dirPath);
  // Forgets the rules, the three maps and BundleEditor::result (not BundleSettingDic).
  static void Reset();

  // ASCII letters to lower case, as every bundle and asset name is.
  static std::string ToLower(std::string text);
  static bool IsEditor();
};

// Registers BundleConfig, BundleSetting and BundlePackStrategy with Lua. Once, by the host.
void RegisterBundleConfigLua();

}  // namespace Halvorn
