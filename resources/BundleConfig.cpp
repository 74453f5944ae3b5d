/*
 * Answers which bundle holds a resource, either from ready-made name maps or by applying the
 * packing rules to the path. The maps are parsed from text assets of the configuration bundle on
 * first use and stay in static slots. GetBundleSetting indexes the rules from Packs by folder,
 * walks from the path up through its parents until a rule yields a name, and enters the derived
 * pair in the two name maps. Those maps therefore grow as paths are derived, and whoever shares
 * one sees the new entries.
 */
#include "resources/BundleConfig.h"
#include "platform/engine/BoundedJson.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/TextAsset.h"
#include "resources/BundleEditor.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

std::string TrimSlashes(const std::string& s) {
  size_t b = s.find_first_not_of('/');
  // Text made only of slashes ends here, so the length below is never computed from npos.
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of('/');
  return s.substr(b, e - b + 1);
}

std::string TrimLeadingSlashes(const std::string& s) {
  size_t b = s.find_first_not_of('/');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Reads a map text of the configuration bundle into its cache slot, unless it is there already.
std::shared_ptr<BundleConfig::NameMap> CachedMap(std::shared_ptr<BundleConfig::NameMap>& cache,
                                                 const char* assetName, bool reverse) {
  if (cache) return cache;
  std::optional<std::string> text = BundleConfig::ConfText(assetName);
  if (!text) return nullptr;
  auto map = reverse ? BundleConfig::ReadJsonReverse(*text) : BundleConfig::ReadJson(*text);
  if (!map) {
    Log::Error("Configuration text {0} is not a JSON object of texts", assetName);
    return nullptr;
  }
  cache = map;
  return cache;
}

// The name of `full` under the rule folder `dir` by `strategy`: lower-case, leading "/" removed.
std::string NameByRule(const std::string& full, const std::string& dir, BundlePackStrategy strategy) {
  // The extension is the last "." of the file name; a "." in a folder name is no extension.
  const size_t lastSlash = full.rfind('/');
  const size_t fileStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
  size_t end = full.rfind('.');
  if (end == std::string::npos || end < fileStart) end = full.size();
  // When `full` is the rule folder itself and its name contains a ".", `end` falls inside `dir`;
  // raising it keeps the unsigned subtractions below from wrapping.
  if (end < dir.size()) end = dir.size();
  // With the rule folder "Assets/BundleResources/UI" and the file
  // "Assets/BundleResources/UI/Icons/Big/Gold.png", SingleFile gives "icons/big/gold",
  // SubDirOrFile gives "icons" and LastDir gives "icons/big".
  switch (strategy) {
    case BundlePackStrategy::SingleFile:
      return TrimLeadingSlashes(BundleConfig::ToLower(full.substr(dir.size(), end - dir.size())));
    case BundlePackStrategy::SubDirOrFile: {
      std::string name = TrimLeadingSlashes(BundleConfig::ToLower(full.substr(dir.size(), end - dir.size())));
      std::string first = BundleConfig::GetFirstDir(name);
      // A file directly in the rule folder has no first folder and is named by itself, as "gold".
      return first.empty() ? name : first;
    }
    case BundlePackStrategy::LastDir:
      // A file directly in the rule folder has no folder below it to be named by; the empty name
      // sends GetBundleSetting on to the parent folders' rules.
      if (lastSlash == std::string::npos || lastSlash <= dir.size()) return {};
      return TrimLeadingSlashes(BundleConfig::ToLower(full.substr(dir.size(), lastSlash - dir.size())));
  }
  return {};
}

std::string Strip(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return text;
  std::string error;
  std::optional<std::string> stripped = BundleSetting::RemoveMatches(text, pattern, error);
  // A pattern that cannot be applied costs only the strip: the name goes on unchanged.
  if (!stripped) {
    Log::Error("Packing rule strip not applied: {0}", error);
    return text;
  }
  return *stripped;
}

}  // namespace

std::string BundleConfig::ToLower(std::string text) {
  // Bytes outside A to Z pass through, so UTF-8 text stays intact and the locale has no influence.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool BundleConfig::IsEditor() { return !BundleEditor::ProjectRoot.empty(); }

std::optional<std::string> BundleConfig::ConfText(const std::string& assetName) {
  std::shared_ptr<Engine::AssetBundle> bundle = ConfBundleSource ? ConfBundleSource() : ResMgr::ConfBundle();
  if (!bundle) return std::nullopt;
  auto text = bundle->LoadAsset<Engine::TextAsset>(assetName);
  if (!text) {
    Log::Error("Configuration bundle has no text asset {0}", assetName);
    return std::nullopt;
  }
  return text->text();
}

std::vector<BundleSetting> BundleConfig::Packs() {
  if (!IsEditor() && cachedPacks) return *cachedPacks;
  std::vector<BundleSetting> packs;
  for (const BundleEditor::JsonItem& item : BundleEditor::GetConf()) {
    BundleSetting s;
    s.Dir = item.Dir;
    s.Strategy = item.Strategy;
    s.UsedMD5Name = item.MD5;
    s.SingleNameStrip = item.NameStrip;
    s.SingleBundleStrip = item.BundleStrip;
    packs.push_back(std::move(s));
  }
  // Rules that could not be read yet are not kept: the next call reads again.
  if (!IsEditor() && BundleEditor::result) cachedPacks = packs;
  return packs;
}

std::shared_ptr<BundleConfig::NameMap> BundleConfig::LuaFileMap() {
  return CachedMap(LuaFileMapCache, "filetobundle", false);
}

std::shared_ptr<BundleConfig::NameMap> BundleConfig::BundleNameMap() {
  // Filling the slot first makes CachedMap return at once, so the editor does not read this map
  // from the configuration bundle.
  if (IsEditor() && !BundleNameMapCache) BundleNameMapCache = std::make_shared<NameMap>();
  return CachedMap(BundleNameMapCache, "bundlenamemap", false);
}

std::shared_ptr<BundleConfig::NameMap> BundleConfig::BundlePathMap() {
  if (IsEditor() && !BundlePathMapCache) BundlePathMapCache = std::make_shared<NameMap>();
  return CachedMap(BundlePathMapCache, "bundlenamemap", true);
}

std::shared_ptr<BundleConfig::NameMap> BundleConfig::ReadJson(const std::string& content) {
  nlohmann::json doc = Engine::BoundedJson::Parse(content);
  if (doc.is_discarded() || !doc.is_object()) return nullptr;
  auto map = std::make_shared<NameMap>();
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) return nullptr;
    (*map)[key] = value.get<std::string>();
  }
  return map;
}

std::shared_ptr<BundleConfig::NameMap> BundleConfig::ReadJsonReverse(const std::string& content) {
  // Document order decides which key a shared value keeps.
  nlohmann::ordered_json doc = Engine::BoundedJson::Parse<nlohmann::ordered_json>(content);
  if (doc.is_discarded() || !doc.is_object()) return nullptr;
  auto map = std::make_shared<NameMap>();
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) return nullptr;
    // emplace leaves an existing entry alone: {"ui/a":"x","ui/b":"x"} gives x -> ui/a, and ui/b
    // appears only in the warning.
    auto [it, added] = map->emplace(value.get<std::string>(), key);
    if (!added) Log::Warning("Bundle {0} is named by {1} and {2}; {1} is kept", it->first, it->second, key);
  }
  return map;
}

std::string BundleConfig::GetFirstDir(const std::string& path) {
  // The search starts at index 1 so that a leading "/" does not count: "/ui" gives nothing, while
  // "ui/a" and "/ui/a" both give "ui".
  if (path.size() < 2 || path.find('/', 1) == std::string::npos) return {};
  std::string trimmed = TrimLeadingSlashes(path);
  return trimmed.substr(0, trimmed.find('/'));
}

bool BundleConfig::GetBundleSetting(const std::string& filepath, std::optional<std::string>& bundlePath,
                                    std::optional<std::string>& dirPath) {
  bundlePath.reset();
  dirPath.reset();
  if (!BundleSettingDic) {
    std::vector<BundleSetting> packs = Packs();
    if (!BundleEditor::result) return false;  // no rules to read yet; build the table once there are
    BundleSettingDic.emplace();
    for (BundleSetting& pack : packs) {
      // Copied first, because `pack` may already be moved from when the log line names the folder.
      const std::string dir = pack.Dir;
      if (!BundleSettingDic->emplace(dir, std::move(pack)).second)
        Log::Error("Packing rule folder {0} appears twice; the first rule is kept", dir);
    }
  }
  std::string path = filepath;
  for (char& c : path)
    if (c == '\\') c = '/';
  path = TrimLeadingSlashes(path);
  const std::string base = BaseDir;
  const std::string full = path.empty() ? base : base + "/" + path;

  // The whole path is looked up first and then shortened at each "/", so the deepest rule folder
  // wins. The lookup is case-sensitive; lower case is applied only to the derived names.
  for (std::string prefix = full; !prefix.empty();) {
    auto rule = BundleSettingDic->find(prefix);
    if (rule != BundleSettingDic->end()) {
      const BundleSetting& s = rule->second;
      std::string name = NameByRule(full, s.Dir, s.Strategy);
      if (!name.empty()) {
        // The rule's folder below BaseDir, as "ui" for "Assets/BundleResources/UI". It is empty
        // for a rule on BaseDir itself, whose names then get no folder in front.
        const std::string ruleKey =
            ToLower(TrimSlashes(s.Dir.size() > base.size() ? s.Dir.substr(base.size()) : std::string()));
        std::string key = name;
        std::string bundle = s.UsedMD5Name ? Util::MD5Path(name) : name;
        if (!ruleKey.empty()) bundle = ruleKey + "/" + bundle;
        // The order matters: the name strip sees the bare name before its folder is added, whereas
        // the bundle strip sees the folder too, and the MD5 form where that is used. With neither
        // strips nor MD5, "ui" and "icons" make both key and bundle "ui/icons".
        key = Strip(key, s.SingleNameStrip);
        bundle = Strip(bundle, s.SingleBundleStrip);
        if (!ruleKey.empty()) key = ruleKey + "/" + key;
        // A map that cannot be had skips only the recording. The outputs are the pair derived
        // here, even where a map keeps an earlier partner.
        if (auto names = BundleNameMap()) names->emplace(key, bundle);
        if (auto paths = BundlePathMap()) paths->emplace(bundle, key);
        bundlePath = bundle;
        dirPath = key;
        return true;
      }
    }
    const size_t slash = prefix.rfind('/');
    // The topmost folder has been tried and nothing is left to cut, so no rule applies.
    if (slash == std::string::npos) break;
    prefix.resize(slash);
  }
  return false;
}

void BundleConfig::Reset() {
  cachedPacks.reset();
  // Only the slot lets go: a map that a caller still holds lives on, apart from the one made next.
  LuaFileMapCache.reset();
  BundleNameMapCache.reset();
  BundlePathMapCache.reset();
  BundleEditor::result.reset();
}

}  // namespace Halvorn
