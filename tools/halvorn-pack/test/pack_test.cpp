// The packer end to end: a small project packed, every bundle opened at its offset by the
// runtime, every asset found by name and type, a template instantiated; and projects the packer
// must refuse without writing anything.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/test/SceneFixture.h"
#include "resources/BundleConfig.h"
#include "tools/halvorn-pack/Packer.h"

namespace Halvorn::Pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Packs throwaway projects with the real packer and reads the results back through the engine's
// own bundle loader. MakeSampleProject writes one valid project that touches each kind of input,
// and the tests either check its output or damage one thing and expect a refusal. Pack runs the
// packer and turns its errors into test failures; Open finds a packed bundle and loads it at the
// offset its name gives. This component records its hp on Awake, which shows that template fields
// are set before Awake runs.
class Health : public Engine::Component {
 public:
  int hp = 0;
  std::string icon;
  // An asset reference arrives as an object with an "$asset" path. at() throws on a missing key,
  // so a template that lost a field fails loudly.
  void SetFields(const json& f) {
    hp = f.at("hp").get<int>();
    icon = f.at("icon").at("$asset").get<std::string>();
  }

 protected:
  void Awake() override { EngineTest::Calls().push_back(gameObject()->name + ".Awake " + std::to_string(hp)); }
};

// The class name is what an .asset file gives as its "type". The type must be registered, as SetUp
// does, before such a file is loaded.
class HeroTable : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(HeroTable, Engine::DataAsset)
};

// The whole image has one colour, so reading a single pixel is enough to tell which file a texture
// came from.
std::string Png(int w, int h, uint32_t rgba) {
  Engine::Texture2D t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel32(x, y, rgba);
  return t.EncodeToPNG();
}

// A PCM WAV: 2 channels, 16 bits, 8000 Hz, 100 sample frames.
std::string Wav() {
  // WAV numbers are little-endian: the low byte goes first, so 8000 (0x1F40) is written as 40 1F.
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xffff) + u16(v >> 16); };
  // 100 sample frames of 2 channels at 2 bytes each, 400 bytes in all.
  const uint32_t dataSize = 100 * 4;
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk and 8
  // for the data header make the 36. The byte rate is 8000 * 4, and a frame takes 4 bytes.
  return "RIFF" + u32(36 + dataSize) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(2) + u32(8000) + u32(8000 * 4) +
         u16(4) + u16(16) + "data" + u32(dataSize) + std::string(dataSize, '\0');
}

// The rules cover three strategies. Under ui, 0 gives a bundle per folder, such as ui/icons. Under
// prefabs and audio, 2 gives a bundle per file, such as prefabs/hero. Under data, 1 gives tables
// and x.bytes a bundle each, and "MD5" replaces that last name part by its hash.
const char* kRules = R"([
  {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
  {"Dir": "Assets/BundleResources/prefabs", "Strategy": 2},
  {"Dir": "Assets/BundleResources/data", "Strategy": 1, "MD5": true},
  {"Dir": "Assets/BundleResources/audio", "Strategy": 2}
])";

// Each test gets a folder of its own, with the project and the packed output beside each other, so
// a test can look at or delete either one.
class PackTest : public EngineTest::SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    // Templates and data assets name their types by string, so both types have to be registered
    // before a test loads one.
    Engine::ComponentRegistry::Register<Health>("Health");
    Engine::DataAsset::RegisterType<HeroTable>();
    const char* tmp = std::getenv("HALVORN_TEST_TMP");
    // Named after the running test, so tests in separate processes do not share a folder. It is
    // emptied first, since an earlier run leaves its files behind.
    root_ = fs::path(tmp ? tmp : ::testing::TempDir()) /
            ("pack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    project_ = root_ / "project";
    out_ = root_ / "out";
  }
  void TearDown() override {
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    // A test may have set this to a lambda that refers to its own local variable, so it must not
    // outlive the test.
    BundleConfig::ConfBundleSource = nullptr;
    BundleConfig::Reset();
    SceneTest::TearDown();
  }

  void Put(const std::string& rel, const std::string& bytes) {
    fs::path p = project_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Paths here are relative to the resources folder, the same form that materials, atlases and
  // templates use to refer to files.
  void PutResource(const std::string& rel, const std::string& bytes) { Put("Assets/BundleResources/" + rel, bytes); }

  // The expected names, counts and dependencies in the tests below are tied to these files. Adding
  // or renaming one here changes those numbers too.
  void MakeSampleProject() {
    PutResource("confs/bundle.txt", kRules);
    PutResource("ui/icons/sword.png", Png(4, 4, 0xff0000ffu));
    PutResource("ui/icons/shield.png", Png(8, 4, 0x0000ffffu));
    // The side file cuts the 8 by 4 image into two 4 by 4 sprites. sword.png has no side file and
    // becomes one sprite covering the image.
    PutResource("ui/icons/shield.png.meta",
                R"({"sprites": [{"name": "shield_a", "rect": [0, 0, 4, 4]}, {"name": "shield_b", "rect": [4, 0, 4, 4]}]})");
    PutResource("ui/atlas/main.spriteatlas", R"({"sprites": ["ui/icons"]})");
    // The texture lives in another folder, which is what makes ui/mats depend on ui/icons.
    PutResource("ui/mats/glow.mat",
                R"({"shader": "UI/Glow", "floats": {"_Power": 2}, "textures": {"_MainTex": "ui/icons/sword.png"}})");
    // Body has a position but no component, and Arm a component but no transform. Arm's icon is
    // spelled "Shield.png" although the file is shield.png, so the reference must resolve
    // regardless of letter case.
    PutResource("prefabs/hero.prefab", R"({
      "name": "Hero",
      "components": [{"type": "Health", "fields": {"hp": 10, "icon": {"$asset": "ui/icons/sword.png"}}}],
      "children": [{"name": "Body", "transform": {"position": [0, 1, 0]},
                    "children": [{"name": "Arm", "components": [
                      {"type": "Health", "fields": {"hp": 3, "icon": {"$asset": "ui/icons/Shield.png"}}}]}]}]})");
    PutResource("data/tables/heroes.asset", R"({"type": "HeroTable", "data": {"count": 3}})");
    // Two extensions on purpose: only the last is dropped, so the bundle is named from "x.bytes".
    PutResource("data/x.bytes.txt", "raw bytes");
    PutResource("audio/click.wav", Wav());
    PutResource("other/readme.txt", "no rule covers this");
    // The three sources give three Lua bundles: root for the file at the top, app for
    // App/Main.lua, and v2 for v2/app/new.lua, which goes by its first folder alone.
    Put("Product/Lua/init.lua", "return 'init'");
    Put("Product/Lua/App/Main.lua", "return 'main'");
    Put("Product/Lua/v2/app/new.lua", "return 'new'");
  }

  // For projects that should pack. Tests that expect a refusal call Run themselves, because here
  // any error fails the test.
  bool Pack(Packer& packer) {
    const bool ok = packer.Run();
    for (const auto& e : packer.Errors()) ADD_FAILURE() << e;
    return ok;
  }

  std::shared_ptr<Engine::AssetBundle> Open(const Packer& packer, const std::string& bundle) {
    auto it = packer.Bundles().find(bundle);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The
    // explicit return then keeps the end iterator from being read.
    EXPECT_NE(it, packer.Bundles().end()) << bundle;
    if (it == packer.Bundles().end()) return nullptr;
    // The offset is computed from the name, as a reader without the packer's records would have to
    // do, instead of being taken from the packed entry.
    return Engine::AssetBundle::LoadFromFile(it->second.file, static_cast<uint64_t>(Util::Offset(bundle)));
  }

  fs::path root_, project_, out_;
};

TEST_F(PackTest, RoundTripEveryBundleAndAsset) {
  MakeSampleProject();
  Packer packer({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(packer));
  const std::string dataTables = "data/" + Util::MD5Path("tables");
  const std::string dataBytes = "data/" + Util::MD5Path("x.bytes");
  std::vector<std::string> names;
  for (const auto& [name, b] : packer.Bundles()) names.push_back(name);
  // Twelve bundles. "Android", named after the platform, holds the manifest. Nothing comes from
  // other/readme.txt, which no rule covers.
  EXPECT_THAT(names, UnorderedElementsAre("Android", "audio/click", "confs", dataBytes, dataTables, "lgame/app",
                                          "lgame/root", "lgame/v2", "prefabs/hero", "ui/atlas", "ui/icons",
                                          "ui/mats"));

  // Every file: padded with the name bytes of its offset, then a bundle the runtime opens there.
  for (const auto& [name, packed] : packer.Bundles()) {
    EXPECT_EQ(packed.file, (out_ / "Bundles/Android" / name).string());
    EXPECT_EQ(packed.offset, Util::Offset(name)) << name;
    // Comparing the bytes before the offset with the whole of NameBytes checks the length of the
    // padding as well as its contents.
    EXPECT_EQ(Util::GetFileBytes(packed.file).substr(0, packed.offset), Util::NameBytes(name)) << name;
    auto b = Open(packer, name);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->bundleName(), name);
    EXPECT_EQ(b->GetAllAssetNames(), packed.assets) << name;
  }

  // Despite its name, this holds all the bundles opened in the loop above. They stay loaded after
  // the loop's own pointers are gone, so references between bundles can be resolved below.
  auto icons = Engine::AssetBundle::GetAllLoadedAssetBundles();
  auto bundle = [&](const std::string& n) {
    for (auto& b : icons)
      if (b->bundleName() == n) return b;
    return std::shared_ptr<Engine::AssetBundle>();
  };
  auto ui = bundle("ui/icons");
  auto sword = ui->LoadAsset<Engine::Sprite>("assets/bundleresources/ui/icons/sword.png");
  ASSERT_TRUE(sword);
  EXPECT_EQ(sword->name, "sword");
  EXPECT_EQ(sword->rect(), Engine::Rect(0, 0, 4, 4));
  EXPECT_EQ(sword->texture()->GetPixel32(0, 0), 0xff0000ffu);
  // One image file answers to two types: its sprites, in the order of the side file, and the full
  // 8 pixel wide texture.
  auto shield = ui->LoadAssetWithSubAssets("assets/bundleresources/ui/icons/shield.png", Engine::Sprite::StaticType());
  ASSERT_EQ(shield.size(), 2u);
  EXPECT_EQ(shield[1]->name, "shield_b");
  EXPECT_EQ(ui->LoadAsset<Engine::Texture2D>("assets/bundleresources/ui/icons/shield.png")->width(), 8);

  auto atlas = bundle("ui/atlas")->LoadAsset<Engine::SpriteAtlas>("assets/bundleresources/ui/atlas/main.spriteatlas");
  ASSERT_TRUE(atlas);
  // The atlas lists only the folder ui/icons, and that expands to sword, shield_a and shield_b.
  EXPECT_EQ(atlas->spriteCount(), 3);
  ASSERT_TRUE(atlas->GetSprite("shield_b"));
  EXPECT_EQ(atlas->GetSprite("shield_b")->texture()->GetPixel32(0, 0), 0x0000ffffu);

  auto mat = bundle("ui/mats")->LoadAsset<Engine::Material>("assets/bundleresources/ui/mats/glow.mat");
  ASSERT_TRUE(mat);
  EXPECT_FLOAT_EQ(mat->GetFloat("_Power"), 2.f);
  // The material must point at the texture that ui/icons itself hands out, not at a second copy.
  // "sword.png" also shows that the short file name is enough for a lookup.
  EXPECT_EQ(mat->GetTexture("_MainTex"), ui->LoadAsset<Engine::Texture2D>("sword.png"));

  auto table = bundle(dataTables)->LoadAsset<HeroTable>("assets/bundleresources/data/tables/heroes.asset");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->data()["count"], 3);
  EXPECT_EQ(bundle(dataBytes)->LoadAsset<Engine::TextAsset>("assets/bundleresources/data/x.bytes.txt")->text(),
            "raw bytes");
  auto clip = bundle("audio/click")->LoadAsset<Engine::AudioClip>("assets/bundleresources/audio/click.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 100);

  // The template, with nested children and components, through the component registry.
  auto hero = bundle("prefabs/hero")->LoadAsset<Engine::GameObjectTemplate>("assets/bundleresources/prefabs/hero.prefab");
  ASSERT_TRUE(hero);
  Engine::Ref<Engine::GameObject> go = hero->Instantiate();
  ASSERT_TRUE(go);
  // The parent wakes before its descendant, Body adds no entry because it has no component, and
  // only the root's name gets "(Clone)".
  EXPECT_THAT(Take(), ElementsAre("Hero(Clone).Awake 10", "Arm.Awake 3"));
  Engine::Transform* arm = go->transform()->Find("Body/Arm");
  ASSERT_TRUE(arm);
  // Arm sets no transform of its own, so this value comes from its parent Body at (0, 1, 0).
  EXPECT_EQ(arm->position(), Engine::Vector3(0, 1, 0));
  // The packer rewrites "ui/icons/sword.png" to the full lower-case asset name, the form in which
  // the bundle lists it.
  EXPECT_EQ(go->GetComponent<Health>()->icon, "assets/bundleresources/ui/icons/sword.png");
  EXPECT_EQ(arm->gameObject()->GetComponent<Health>()->icon, "assets/bundleresources/ui/icons/shield.png");
}

TEST_F(PackTest, ManifestListsDependencies) {
  MakeSampleProject();
  Packer packer({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(packer));
  // The two dependencies arise differently: the material's through its texture entry, the
  // template's through the "$asset" values in component fields.
  EXPECT_THAT(packer.Bundles().at("ui/mats").dependencies, ElementsAre("ui/icons"));
  EXPECT_THAT(packer.Bundles().at("prefabs/hero").dependencies, ElementsAre("ui/icons"));
  EXPECT_TRUE(packer.Bundles().at("ui/atlas").dependencies.empty());  // its images are inside it

  auto platform = Open(packer, "Android");
  ASSERT_TRUE(platform);
  auto manifest = platform->LoadAsset<Engine::AssetBundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_THAT(manifest->GetAllDependencies("prefabs/hero"), ElementsAre("ui/icons"));
  EXPECT_THAT(manifest->GetAllDependencies("ui/mats"), ElementsAre("ui/icons"));
  EXPECT_TRUE(manifest->GetAllDependencies("ui/icons").empty());
  auto all = manifest->GetAllAssetBundles();
  // With the sample project this is 11 of the 12 bundles.
  EXPECT_EQ(all.size(), packer.Bundles().size() - 1);  // every bundle but the manifest's own
  EXPECT_EQ(std::count(all.begin(), all.end(), "Android"), 0);
}

// What the game reads at run time names exactly the bundles and assets the packer wrote.
TEST_F(PackTest, RuntimeMapsAgreeWithThePackedFiles) {
  MakeSampleProject();
  Packer packer({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(packer));
  auto confs = Open(packer, "confs");
  ASSERT_TRUE(confs);
  // The lambda refers to the local variable `confs`, so it is valid only within this test;
  // TearDown clears it.
  BundleConfig::ConfBundleSource = [&] { return confs; };
  BundleConfig::Reset();

  auto names = BundleConfig::BundleNameMap();
  ASSERT_TRUE(names);
  EXPECT_EQ(names->at("ui/icons"), "ui/icons");
  EXPECT_EQ(names->at("data/tables"), "data/" + Util::MD5Path("tables"));
  EXPECT_EQ(names->at("prefabs/hero"), "prefabs/hero");
  EXPECT_EQ(names->count("other"), 0u);
  // A name in the map without a packed file behind it would send the game to a bundle that does
  // not exist.
  for (const auto& [key, bundle] : *names) EXPECT_TRUE(packer.Bundles().count(bundle)) << key;
  EXPECT_EQ(BundleConfig::BundlePathMap()->at("audio/click"), "audio/click");
  EXPECT_EQ(BundleConfig::Packs().size(), 4u);

  auto lua = BundleConfig::LuaFileMap();
  ASSERT_TRUE(lua);
  // Keys are lower case although the file on disk is App/Main.lua. The texts differ, so a mix-up
  // between sources would show.
  const std::pair<const char*, const char*> sources[] = {
      {"init.lua", "return 'init'"}, {"app/main.lua", "return 'main'"}, {"v2/app/new.lua", "return 'new'"}};
  for (const auto& [key, text] : sources) {
    ASSERT_TRUE(lua->count(key)) << key;
    const std::string value = lua->at(key);
    // The part of the value before the first slash names the Lua bundle, so a value starting
    // "app/" leads to lgame/app.
    const std::string bundleName = "lgame/" + value.substr(0, value.find('/'));
    auto group = Open(packer, bundleName);
    ASSERT_TRUE(group) << bundleName;
    // Inside the bundle a source goes by the MD5 of its lower-case path, so hashing the path with
    // its original capitals would miss it.
    auto source = group->LoadAsset<Engine::TextAsset>(Util::MD5Path(BundleConfig::ToLower(key)));
    ASSERT_TRUE(source) << key;
    EXPECT_EQ(source->bytes(), text);
    group->Unload(true);
  }
}

TEST_F(PackTest, VersionListNamesEveryFileWithItsMd5AndSize) {
  MakeSampleProject();
  Packer packer({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(packer));
  const std::string list = Util::Unzip(Util::GetFileBytes((out_ / "Bundles/Android/version_list").string()));
  std::vector<std::string> lines;
  std::stringstream in(list);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line per bundle, with the manifest and confs bundles included. The version list does not
  // name itself or the on-demand list beside it.
  ASSERT_EQ(lines.size(), packer.Bundles().size());
  for (const auto& [name, packed] : packer.Bundles()) {
    // MD5 and size are taken over the whole file, with the name padding at its front, since that
    // is what gets downloaded.
    const std::string expected = "Bundles/Android/" + name + "=" + Util::md5file(packed.file) + "=" +
                                 std::to_string(fs::file_size(packed.file));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected;
  }
  // Beside it the list of on-demand files, which the game reads at every start: none.
  const fs::path dynamic = out_ / "Bundles/Android/dynamicres_version_list";
  ASSERT_TRUE(fs::is_regular_file(dynamic));
  EXPECT_EQ(Util::Unzip(Util::GetFileBytes(dynamic.string())), "");
}

TEST_F(PackTest, PackingAgainGivesTheSameBytesAndDropsStaleBundles) {
  MakeSampleProject();
  Packer first({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(first));
  std::map<std::string, std::string> before;
  // The bytes are kept in memory because the second run writes to the same output folder.
  for (const auto& [name, packed] : first.Bundles()) before[name] = Util::GetFileBytes(packed.file);
  fs::remove(project_ / "Assets/BundleResources/audio/click.wav");
  Packer second({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(second));
  EXPECT_FALSE(fs::exists(out_ / "Bundles/Android/audio/click"));
  // These two are left out because they describe the set of bundles: the manifest lists them and
  // confs holds the name maps. Both change once audio/click is gone.
  for (const auto& [name, packed] : second.Bundles())
    if (name != "Android" && name != "confs") {
      EXPECT_EQ(Util::GetFileBytes(packed.file), before[name]) << name;
    }
}

// A UI package goes in as its description text, and its images as textures, both found by name.
TEST_F(PackTest, UIPackagesGoInWithTheirImages) {
  MakeSampleProject();
  const std::string description = R"({"name": "Demo", "id": "d1", "items": [
    {"id": "a", "name": "Logo", "type": "image", "file": "logo.png", "width": 2, "height": 2},
    {"id": "b", "name": "Main", "type": "component", "children": [{"type": "image", "name": "logo", "src": "a"}]}]})";
  // Strategy 0 reaches nested folders too, so ui/pkgs/Demo becomes a bundle of its own, with its
  // name in lower case.
  PutResource("ui/pkgs/Demo/Demo.fui", description);
  PutResource("ui/pkgs/Demo/logo.png", Png(2, 2, 0x00ff00ffu));
  Packer packer({project_.string(), out_.string()});
  ASSERT_TRUE(Pack(packer));
  auto bundle = Open(packer, "ui/pkgs/demo");
  ASSERT_TRUE(bundle);
  auto text = bundle->LoadAsset<Engine::TextAsset>("assets/bundleresources/ui/pkgs/demo/demo.fui");
  ASSERT_TRUE(text);
  // The description must come back unchanged, character for character.
  EXPECT_EQ(text->text(), description);
  auto logo = bundle->LoadAsset<Engine::Texture2D>("assets/bundleresources/ui/pkgs/demo/logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->GetPixel32(1, 1), 0x00ff00ffu);
}

// Projects the packer refuses; none of them writes anything.
TEST_F(PackTest, RefusedProjects) {
  // `change` damages a fresh sample project, and `error` is a piece of text that at least one
  // reported error must contain.
  struct Case {
    const char* what;
    std::function<void(PackTest&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"no rules", [](PackTest& t) { fs::remove(t.project_ / "Assets/BundleResources/confs/bundle.txt"); },
       "no packing rules"},
      {"rules not an array", [](PackTest& t) { t.PutResource("confs/bundle.txt", "{}"); }, "do not parse"},
      {"malformed rule",
       [](PackTest& t) { t.PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/ui", "Strategy": 9}])"); },
       "Packing rule skipped"},
      {"bad strip",
       [](PackTest& t) {
         // "((" opens two groups and closes neither, so it cannot compile as a regular expression.
         t.PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/ui", "BundleStrip": "(("}])");
       },
       "bad regular expression"},
      {"repeated rule folder",
       [](PackTest& t) {
         t.PutResource("confs/bundle.txt",
                       R"([{"Dir": "Assets/BundleResources/ui"}, {"Dir": "Assets/BundleResources/ui"}])");
       },
       "appears twice"},
      {"material names a missing file",
       [](PackTest& t) { t.PutResource("ui/mats/bad.mat", R"({"shader": "x", "textures": {"_T": "ui/none.png"}})"); },
       "which is not packed"},
      {"template names a missing file",
       [](PackTest& t) {
         // Same fault as the material above, but reached through a component field, so references
         // in templates are checked too.
         t.PutResource("prefabs/bad.prefab", R"({"name": "B", "components": [{"type": "Health",
                       "fields": {"icon": {"$asset": "nowhere.png"}}}]})");
       },
       "which is not packed"},
      {"malformed template", [](PackTest& t) { t.PutResource("prefabs/bad.prefab", R"({"children": []})"); },
       "\"name\""},
      {"malformed material", [](PackTest& t) { t.PutResource("ui/mats/bad.mat", R"({"floats": {}})"); }, "\"shader\""},
      {"damaged image", [](PackTest& t) { t.PutResource("ui/icons/bad.png", "not an image"); }, "bad.png"},
      {"jpeg image", [](PackTest& t) { t.PutResource("ui/icons/photo.jpg", "jpeg"); }, "only PNG"},
      {"sprite outside its image",
       [](PackTest& t) { t.PutResource("ui/icons/sword.png.meta", R"({"sprites": [{"name": "s", "rect": [0, 0, 9, 9]}]})"); },
       "outside"},
      {"letter case twins", [](PackTest& t) { t.PutResource("ui/icons/SWORD.png", Png(1, 1, 0)); }, "letter case"},
      {"bundle is a file and a folder",
       [](PackTest& t) {
         // With one rule over the whole resources folder, "ui" would have to be both a bundle file
         // and the folder that holds ui/icons, which a file system cannot store.
         t.PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources", "Strategy": 0}])");
         t.PutResource("ui/top.txt", "x");  // bundle "ui" beside bundle "ui/icons"
       },
       "a file and the folder"},
      {"UI package not readable",
       [](PackTest& t) { t.PutResource("ui/pkgs/Demo/Demo.fui", R"({"name": "Demo", "id": "d1", "items": [{"id": "a"}]})"); },
       "Demo.fui"},
      {"UI package named otherwise",
       [](PackTest& t) { t.PutResource("ui/pkgs/Demo/Demo.fui", R"({"name": "Other", "id": "d1", "items": []})"); },
       "named Other"},
      {"UI package image missing",
       [](PackTest& t) {
         t.PutResource("ui/pkgs/Demo/Demo.fui",
                       R"({"name": "Demo", "id": "d1", "items": [{"id": "a", "name": "A", "type": "image", "file": "a.png"}]})");
       },
       "no png file beside it"},
      {"UI package image outside its folder",
       [](PackTest& t) {
         // From ui/pkgs/Demo this path leads to ui/icons/sword.png, which does exist in the
         // sample. The refusal is therefore about where the image lies, not about a missing file.
         t.PutResource("ui/pkgs/Demo/Demo.fui",
                       R"({"name": "Demo", "id": "d1", "items": [{"id": "a", "name": "A", "type": "image", "file": "../../icons/sword.png"}]})");
       },
       "no png file beside it"},
      {"resources in a Lua bundle",
       [](PackTest& t) {
         // Bundles below lgame/ are made by the packer from the Lua sources, so a resource rule
         // may not produce names there.
         t.PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/lgame", "Strategy": 2}])");
         t.PutResource("lgame/x.txt", "x");
       },
       "the packer writes itself"},
  };
  for (const Case& c : cases) {
    // Clears the output along with the project, so the last check in the loop cannot be upset by
    // an earlier case.
    fs::remove_all(root_);
    MakeSampleProject();
    c.change(*this);
    Packer packer({project_.string(), out_.string()});
    EXPECT_FALSE(packer.Run()) << c.what;
    // A damaged project may report several errors. One that contains the expected text is enough,
    // in any position.
    bool named = false;
    for (const auto& e : packer.Errors()) named = named || e.find(c.error) != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << ::testing::PrintToString(packer.Errors());
    // Not even the output folder may appear, so a project has to be checked in full before the
    // first write.
    EXPECT_FALSE(fs::exists(out_)) << c.what;
  }
}

}  // namespace
}  // namespace Halvorn::Pack
