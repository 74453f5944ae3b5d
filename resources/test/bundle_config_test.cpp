/*
 * Checks how a resource path turns into a bundle name and a map key, and how the maps between the
 * two are read. BundleConfig gets its data in two ways here: UseProject writes a rules file and
 * points BundleEditor::ProjectRoot at its folder, or ConfBundleSource supplies a bundle of texts
 * built in memory. Sources and cached maps are process-wide statics, so the fixture clears them
 * before and after each test. A map once read stays until Reset, so a test that swaps the source
 * must reset before it sees the new texts.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/EngineLog.h"
#include "resources/BundleConfig.h"
#include "resources/BundleEditor.h"

namespace Halvorn {
namespace {

using Engine::BundleFormat::AssetKind;

// Builds a configuration bundle without touching the disk: each pair becomes a text entry, Write
// turns the entries into bytes, and those are loaded under the name confs. The entry names matter,
// since BundleConfig looks the texts up by them, for example filetobundle for LuaFileMap.
std::shared_ptr<Engine::AssetBundle> ConfBundle(const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<Engine::BundleFormat::Entry> entries;
  for (const auto& [name, text] : texts) entries.push_back({name, AssetKind::Text, "", text});
  std::string error;
  auto bytes = Engine::BundleFormat::Write("confs", entries, error);
  EXPECT_TRUE(bytes) << error;
  return Engine::AssetBundle::LoadFromMemory(*bytes, "confs");
}

// Gives each test empty statics and the choice of a rules file or a configuration bundle; a test
// that sets up neither has no maps.
class BundleConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  // Clear also drops ConfBundleSource, whose lambda refers to locals of the finished test body.
  // The bundles are unloaded afterwards so that confs from one test is not still loaded in the
  // next.
  void TearDown() override {
    Clear();
    Engine::AssetBundle::UnloadAllAssetBundles(true);
  }
  static void Clear() {
    BundleConfig::Reset();
    BundleConfig::BundleSettingDic.reset();
    BundleConfig::ConfBundleSource = nullptr;
    BundleEditor::ProjectRoot.clear();
  }
  // Editor setting: a project folder whose rules file holds `rules`.
  void UseProject(const std::string& name, const std::string& rules) {
    const char* tmp = std::getenv("HALVORN_TEST_TMP");
    auto root = std::filesystem::path(tmp ? tmp : ::testing::TempDir()) / ("bundle_config_" + name);
    // Removes what an earlier run left in the folder, so the rules file written below is the only
    // input.
    std::filesystem::remove_all(root);
    auto file = root / BundleEditor::kRulesFile;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is complete before
    // ProjectRoot makes it visible.
    std::ofstream(file) << rules;
    BundleEditor::ProjectRoot = root.string();
  }
};

// Strategy 0 is LastDir, 1 is SubDirOrFile and 2 is SingleFile. The folders overlap on purpose:
// ui/deep lies inside ui, uimd5 merely starts with the same letters, and the base folder catches
// what no deeper rule names.
const char* kRules = R"([
  {"Dir": "Assets/BundleResources", "Strategy": 0},
  {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
  {"Dir": "Assets/BundleResources/uimd5", "Strategy": 0, "MD5": true},
  {"Dir": "Assets/BundleResources/sub", "Strategy": 1},
  {"Dir": "Assets/BundleResources/submd5", "Strategy": 1, "MD5": true},
  {"Dir": "Assets/BundleResources/x", "Strategy": 2},
  {"Dir": "Assets/BundleResources/ui/deep", "Strategy": 2},
  {"Dir": "Assets/BundleResources/strip", "Strategy": 2, "NameStrip": "_hd$", "BundleStrip": "_hd"},
  {"Dir": "Assets/BundleResources/lua", "Strategy": 2, "MD5": true, "BundleStrip": "^lua/"}
])";

// Runs paths through the rules and checks the returned names together with the entries they leave
// in both maps. The key is always the readable name; MD5 and BundleStrip change only the bundle
// name.
TEST_F(BundleConfigTest, PackingRules) {
  UseProject("rules", kRules);
  struct Case {
    const char* path;
    const char* bundle;  // null: no rule applies
    const char* key;
  };
  // Only the part below the rule folder is hashed, so the folder itself stays readable in front of
  // the hash.
  const std::string md5Icons = "uimd5/" + Util::MD5Path("icons");
  const std::string md5Sub = "submd5/" + Util::MD5Path("icons");
  // The bundle name is first lua/ plus the hash of a/b, then BundleStrip ^lua/ removes the folder
  // and the bare hash remains. The key stays lua/a/b.
  const std::string md5Lua = Util::MD5Path("a/b");
  // Two rows worth tracing. For strip/tex_hd_x.png the name strip _hd$ finds nothing at the end,
  // so the key keeps _hd, while the bundle strip _hd matches anywhere and gives strip/tex_x. For
  // ui/a.png the ui rule sees no folder below ui and passes, and the base rule then takes ui as
  // the last folder.
  const Case cases[] = {
      {"ui/icons/a.png", "ui/icons", "ui/icons"},                  // LastDir, MD5 off
      {"ui/Icons/A.PNG", "ui/icons", "ui/icons"},                  // lower-cased
      {"ui\\icons\\b.png", "ui/icons", "ui/icons"},                // backslashes
      {"/ui/icons/a.png", "ui/icons", "ui/icons"},                 // a leading "/" stays below BaseDir
      {"ui/v1.2/a.png", "ui/v1.2", "ui/v1.2"},                     // a dotted folder is no extension
      {"uimd5/icons/a.png", md5Icons.c_str(), "uimd5/icons"},      // LastDir, MD5 on
      {"sub/icons/deeper/a.png", "sub/icons", "sub/icons"},        // SubDirOrFile: first sub-folder
      {"sub/b.png", "sub/b", "sub/b"},                             // SubDirOrFile: a file in the folder
      {"submd5/icons/a.png", md5Sub.c_str(), "submd5/icons"},      // SubDirOrFile, MD5 on
      {"x/y.bytes.txt", "x/y.bytes", "x/y.bytes"},                 // SingleFile strips the last extension
      {"x/sub/Z.prefab", "x/sub/z", "x/sub/z"},                    // SingleFile keeps sub-folders
      {"ui/deep/z.prefab", "ui/deep/z", "ui/deep/z"},              // the deeper rule wins
      {"strip/tex_hd.png", "strip/tex", "strip/tex"},              // both strips
      {"strip/tex_hd_x.png", "strip/tex_x", "strip/tex_hd_x"},     // the name strip is anchored
      {"lua/a/b.lua", md5Lua.c_str(), "lua/a/b"},                  // the strip sees the whole bundle name
      {"ui/a.png", "ui", "ui"},                                    // LastDir finds nothing in ui: the walk goes on
      {"other/f.txt", "other", "other"},                           // the base rule, no rule key
      {"f.txt", nullptr, nullptr},                                 // nothing applies
  };
  for (const Case& c : cases) {
    // Fresh for each path, so a name left from the previous row cannot hide an output that was not
    // set.
    std::optional<std::string> bundle, key;
    const bool found = BundleConfig::GetBundleSetting(c.path, bundle, key);
    EXPECT_EQ(found, c.bundle != nullptr) << c.path;
    if (c.bundle) {
      EXPECT_EQ(bundle.value_or("<none>"), c.bundle) << c.path;
      EXPECT_EQ(key.value_or("<none>"), c.key) << c.path;
      // A successful lookup also records its pair in both directions. The index operator yields an
      // empty string for a missing key, so an entry that was never added shows up as a mismatch.
      EXPECT_EQ((*BundleConfig::BundleNameMap())[c.key], c.bundle) << c.path;
      EXPECT_EQ((*BundleConfig::BundlePathMap())[c.bundle], c.key) << c.path;
    } else {
      EXPECT_FALSE(bundle) << c.path;
      EXPECT_FALSE(key) << c.path;
    }
  }
}

// An existing map entry wins over a derived one: the map keeps earlier, although the call itself
// reports ui/icons.
TEST_F(BundleConfigTest, AKeyAlreadyMappedKeepsItsFirstBundle) {
  UseProject("first", kRules);
  (*BundleConfig::BundleNameMap())["ui/icons"] = "earlier";
  std::optional<std::string> bundle, key;
  ASSERT_TRUE(BundleConfig::GetBundleSetting("ui/icons/a.png", bundle, key));
  EXPECT_EQ(*bundle, "ui/icons");  // the derived names still come back
  EXPECT_EQ((*BundleConfig::BundleNameMap())["ui/icons"], "earlier");
}

// One bad element costs only itself, while text that is no array or does not parse fails as a
// whole. Of the seven elements three are kept; the one without Dir, the unknown strategy 7, the
// MD5 given as text and the bare number are skipped.
TEST_F(BundleConfigTest, RulesSortDeepestFirstAndSkipMalformedOnes) {
  const char* rules = R"([
    {"Dir": "a"}, {"Dir": "a/b/c", "Strategy": 2}, {"Dir": "a/b", "MD5": true},
    {"Strategy": 1}, {"Dir": "bad", "Strategy": 7}, {"Dir": "bad2", "MD5": "yes"}, 5
  ])";
  Engine::LogCapture log;
  auto items = BundleEditor::ReadJson(rules);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 3u);
  EXPECT_EQ(log.Count("Packing rule skipped"), 4);
  EXPECT_FALSE(BundleEditor::ReadJson("{}"));
  EXPECT_FALSE(BundleEditor::ReadJson("[{"));
  // A rule nested far too deep fails the document; a long rejected one is logged by its start.
  std::string deep = "[";
  // The brackets are balanced, so depth is the only reason to reject this text; a reader that
  // recursed once per level without a limit would run out of stack.
  for (int i = 0; i < 300000; ++i) deep += "[";
  for (int i = 0; i < 300000; ++i) deep += "]";
  EXPECT_FALSE(BundleEditor::ReadJson(deep + "]"));
  // The four messages from the first document would otherwise be counted in the next check.
  log.Clear();
  // The result is still set, because the array is well formed and merely loses its one rule. The
  // folder name has 100000 characters, so the bound of 2000 below fails if the message quotes the
  // whole rule.
  EXPECT_TRUE(BundleEditor::ReadJson(R"([{"Dir": ")" + std::string(100000, 'd') + R"(", "Strategy": 9}])"));
  ASSERT_EQ(log.Count("Packing rule skipped"), 1);
  for (const auto& e : log.Entries()) EXPECT_LT(e.message.size(), 2000u);

  // The same rules through a project: written as a, a/b/c, a/b, they come back as a/b/c, a/b, a.
  // Deepest first means that a search from the front meets the most specific folder first.
  UseProject("sort", rules);
  const auto& conf = BundleEditor::GetConf();
  ASSERT_EQ(conf.size(), 3u);
  EXPECT_EQ(conf[0].Dir, "a/b/c");
  EXPECT_EQ(conf[0].Strategy, BundlePackStrategy::SingleFile);
  EXPECT_EQ(conf[1].Dir, "a/b");
  EXPECT_TRUE(conf[1].MD5);
  EXPECT_EQ(conf[2].Dir, "a");
  auto packs = BundleConfig::Packs();
  ASSERT_EQ(packs.size(), 3u);
  EXPECT_TRUE(packs[1].UsedMD5Name);
}

// The two strategies give different names for the same path, which shows the rule in use:
// SingleFile from the first gives ui/icons/a, while LastDir from the second would give ui/icons.
TEST_F(BundleConfigTest, DuplicateRuleFolderKeepsTheFirst) {
  UseProject("dup", R"([{"Dir": "Assets/BundleResources/ui", "Strategy": 2},
                        {"Dir": "Assets/BundleResources/ui", "Strategy": 0}])");
  Engine::LogCapture log;
  std::optional<std::string> bundle, key;
  ASSERT_TRUE(BundleConfig::GetBundleSetting("ui/icons/a.png", bundle, key));
  EXPECT_EQ(*bundle, "ui/icons/a");
  EXPECT_TRUE(log.Contains("appears twice"));
}

// Follows the maps from no source, through a first bundle, to a replaced one.
TEST_F(BundleConfigTest, MapsComeFromTheConfigurationBundleAndResetReadsThemAgain) {
  std::shared_ptr<Engine::AssetBundle> conf;
  // Captures conf by reference, so assigning a new bundle to the variable later changes what the
  // source returns.
  BundleConfig::ConfBundleSource = [&] { return conf; };
  // No configuration bundle: no maps, nothing cached.
  EXPECT_FALSE(BundleConfig::LuaFileMap());
  EXPECT_FALSE(BundleConfig::BundleNameMap());
  EXPECT_FALSE(BundleConfig::BundlePathMap());
  EXPECT_TRUE(BundleConfig::Packs().empty());

  // No Reset is needed before this bundle is seen, because the failed lookups above left nothing
  // in the caches.
  conf = ConfBundle({{"bundle", R"([{"Dir": "Assets/BundleResources/ui"}])"},
                     {"bundlenamemap", R"({"ui/icons": "ui/icons_b", "ui/main": "ui/main_b"})"},
                     {"filetobundle", R"({"init.lua": "root/init.lua", "v2/app/a.lua": "app/v2/app/a.lua"})"}});
  auto lua = BundleConfig::LuaFileMap();
  ASSERT_TRUE(lua);
  EXPECT_EQ(lua->at("v2/app/a.lua"), "app/v2/app/a.lua");
  EXPECT_EQ(BundleConfig::BundleNameMap()->at("ui/main"), "ui/main_b");
  // There is no text for this direction; the map is bundlenamemap read in reverse.
  EXPECT_EQ(BundleConfig::BundlePathMap()->at("ui/icons_b"), "ui/icons");
  EXPECT_EQ(BundleConfig::Packs().size(), 1u);
  EXPECT_EQ(BundleConfig::LuaFileMap(), lua);  // cached

  // A new configuration bundle is read only after Reset.
  conf->Unload(true);
  conf = ConfBundle({{"bundle", "[]"}, {"bundlenamemap", "{}"}, {"filetobundle", R"({"b.lua": "g/b.lua"})"}});
  // Still the old map, although the source already returns the new bundle: a cached map is handed
  // out without asking the source.
  EXPECT_EQ(BundleConfig::LuaFileMap(), lua);
  BundleConfig::Reset();
  EXPECT_EQ(BundleConfig::LuaFileMap()->count("init.lua"), 0u);
  EXPECT_EQ(BundleConfig::LuaFileMap()->at("b.lua"), "g/b.lua");
  EXPECT_TRUE(BundleConfig::Packs().empty());
}

// A missing text and an unreadable one both end in no map plus a log line. The cache stays unset
// and does not hold an empty map, so a failure cannot pass for a configuration without entries.
TEST_F(BundleConfigTest, ConfigurationBundleWithoutTheTextsOrWithBadOnes) {
  auto conf = ConfBundle({{"bundlenamemap", "not json"}});
  BundleConfig::ConfBundleSource = [&] { return conf; };
  Engine::LogCapture log;
  EXPECT_FALSE(BundleConfig::LuaFileMap());
  EXPECT_TRUE(log.Contains("no text asset filetobundle"));
  EXPECT_FALSE(BundleConfig::BundleNameMap());
  EXPECT_TRUE(log.Contains("not a JSON object"));
  EXPECT_FALSE(BundleConfig::BundleNameMapCache);
}

// Only an object whose values are all strings is accepted. An empty object is valid and gives an
// empty map, which callers can tell from the null of a failure.
TEST_F(BundleConfigTest, ReadJsonAndItsReverse) {
  EXPECT_FALSE(BundleConfig::ReadJson("[]"));
  EXPECT_FALSE(BundleConfig::ReadJson("{\"a\": 1}"));
  EXPECT_FALSE(BundleConfig::ReadJson("{"));
  EXPECT_EQ(BundleConfig::ReadJson("{}")->size(), 0u);
  Engine::LogCapture log;
  auto reverse = BundleConfig::ReadJsonReverse(R"({"z": "b1", "a": "b1", "m": "b2"})");
  ASSERT_TRUE(reverse);
  // Order in the text decides, not the alphabet: z stands before a, so b1 maps back to z and the
  // clash is logged.
  EXPECT_EQ(reverse->at("b1"), "z");  // the first key in the text keeps a shared bundle
  EXPECT_EQ(reverse->at("b2"), "m");
  EXPECT_TRUE(log.Contains("is named by z and a"));
}

// Leading slashes are skipped, then everything up to the next slash is returned. Without such a
// slash the path is a plain name and the result is empty: a gives nothing, a/ gives a.
TEST_F(BundleConfigTest, GetFirstDir) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a", ""}, {"/a", ""}, {"a/b", "a"}, {"icons/a", "icons"}, {"/a/b", "a"}, {"//a/b", "a"}, {"a/", "a"},
  };
  for (const auto& [path, first] : cases) EXPECT_EQ(BundleConfig::GetFirstDir(path), first) << path;
}

// Calls the naming function directly, without the search for a rule. Unlike the lookup through the
// rules it keeps a file's extension, as in ui/b.png.
TEST_F(BundleConfigTest, BundleSettingGetBundleName) {
  BundleSetting s;
  // The slashes around the folder are dropped, so names begin with ui/ and contain no doubled
  // slash.
  s.Dir = "/ui/";
  struct Case {
    BundlePackStrategy strategy;
    bool md5;
    bool disableMD5;
    const char* path;
    std::string name;
  };
  // LastDir and SingleFile put the folder in front of the path as given, so ui/icons/a.png becomes
  // ui/ui/icons. For SubDirOrFile the leading /ui/ is not repeated, and /ui/Icons/a.png becomes
  // ui/icons. A path with no folder, /a.png, falls back to the file name.
  const Case cases[] = {
      {BundlePackStrategy::LastDir, false, false, "ui/icons/a.png", "ui/ui/icons"},
      {BundlePackStrategy::LastDir, false, false, "/a.png", "ui/a.png"},
      {BundlePackStrategy::LastDir, true, false, "ui/icons/a.png", "ui/" + Util::MD5Path("ui/icons")},
      {BundlePackStrategy::LastDir, true, true, "ui/icons/a.png", "ui/ui/icons"},
      {BundlePackStrategy::SubDirOrFile, false, false, "/ui/Icons/a.png", "ui/icons"},
      {BundlePackStrategy::SubDirOrFile, false, false, "/ui/b.png", "ui/b.png"},
      {BundlePackStrategy::SingleFile, false, false, "ui/x/y.png", "ui/ui/x/y.png"},
  };
  for (const Case& c : cases) {
    s.Strategy = c.strategy;
    s.UsedMD5Name = c.md5;
    EXPECT_EQ(s.GetBundleName(c.path, c.disableMD5), c.name) << c.path;
  }
}

// An invalid pattern yields no value and fills the error text; a valid one removes every match, so
// a_hd_hd.png loses both parts.
TEST_F(BundleConfigTest, BadStripPatternIsReportedAndLeavesTheName) {
  std::string error;
  EXPECT_FALSE(BundleSetting::RemoveMatches("abc", "(", error));
  EXPECT_NE(error.find("bad regular expression"), std::string::npos);
  EXPECT_EQ(BundleSetting::RemoveMatches("a_hd_hd.png", "_hd", error).value(), "a.png");
  // The pattern x* matches the empty string at each position, so the removal has to move on past
  // empty matches and leave the text whole.
  EXPECT_EQ(BundleSetting::RemoveMatches("abc", "x*", error).value(), "abc");

  UseProject("badstrip", R"([{"Dir": "Assets/BundleResources/s", "Strategy": 2, "NameStrip": "("}])");
  Engine::LogCapture log;
  std::optional<std::string> bundle, key;
  // A broken strip does not make the rule fail. The path contains the same bracket as the pattern,
  // so a strip applied as plain text would show as a missing character in the key.
  ASSERT_TRUE(BundleConfig::GetBundleSetting("s/a(b.png", bundle, key));
  EXPECT_EQ(*key, "s/a(b");
  EXPECT_TRUE(log.Contains("strip not applied"));
}

}  // namespace
}  // namespace Halvorn
