// Typed asset requests over asset handles, on bundles packed by the real packer: the references
// each kind of get and release leaves on the handle and on the bundle record, the in-bundle name
// search, shared and forced loads, sprite sheets and atlases, scene objects from templates, the
// "dynamicres/" refusal and the cancellable waits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/AudioClip.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"
#include "resources/GOCreator.h"
#include "resources/ResMgrAssets.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::GameObjectTemplate;
using Engine::LogType;
using Engine::Sprite;
using Engine::TextAsset;
using Engine::Texture2D;
using Framework::ResAssets::LoadHelper::AssetLoader;
using Framework::ResAssets::LoadHelper::AssetRawInfo;
using LQP = LoadQueuePriority;

// A component a template carries, with a field the template sets.
class Badge : public Engine::Component {
 public:
  // A template without a "label" field gives an empty label; one whose label is not a string makes
  // the JSON library throw.
  void SetFields(const nlohmann::json& fields) { label = fields.value("label", ""); }
  std::string label;
};

class AssetRequestTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // The name must equal the "type" string in hero.prefab below, which is how the template's
    // component is matched to this class.
    Engine::ComponentRegistry::Register<Badge>("Badge");
    // The ui folder is packed by folder, the others by file. Sword and shield therefore share the
    // record ui/icons, while texts/a and texts/b have records of their own, so one file can be
    // removed without touching the other.
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
      {"Dir": "Assets/BundleResources/prefabs", "Strategy": 2},
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2},
      {"Dir": "Assets/BundleResources/sheets", "Strategy": 2},
      {"Dir": "Assets/BundleResources/atlas", "Strategy": 2},
      {"Dir": "Assets/BundleResources/data", "Strategy": 2},
      {"Dir": "Assets/BundleResources/sound", "Strategy": 2},
      {"Dir": "Assets/BundleResources/dynamicres", "Strategy": 2}])");
    PutResource("ui/icons/sword.png", Png(4, 4, 0xff0000ffu));
    PutResource("ui/icons/shield.png", Png(2, 2, 0x00ff00ffu));
    PutResource("ui/mats/glow.mat", R"({"shader": "UI/Glow", "textures": {"_MainTex": "ui/icons/sword.png"}})");
    PutResource("prefabs/hero.prefab", R"({"name": "Hero", "components": [{"type": "Badge", "fields": {"label": "brave"}}],
                                           "children": [{"name": "Cape"}]})");
    PutResource("texts/a.txt", "alpha");
    PutResource("texts/b.txt", "beta");
    PutResource("sheets/hero_sheet.png", Png(4, 2, 0xffffffffu));
    PutResource("sheets/hero_sheet.png.meta", R"({"sprites": [{"name": "left", "rect": [0, 0, 2, 2]},
                                                              {"name": "right", "rect": [2, 0, 2, 2]}]})");
    PutResource("atlas/main.spriteatlas", R"({"sprites": ["ui/icons"]})");
    PutResource("data/hero.asset", R"({"type": "HeroStats", "data": {"hp": 12}})");
    PutResource("sound/click.wav", Wav());
    // The file really is packed, so a refused synchronous get of it is due to its name and not to
    // a missing bundle.
    PutResource("dynamicres/far.png", Png(1, 1, 0xffu));
    Pack();
  }

  // Builds a 52-byte PCM file: 44 bytes of header and 8 of silence, which is four 16-bit mono
  // samples at 8000 Hz.
  static std::string Wav() {
    std::string w = "RIFF";
    // WAV numbers are little-endian, so the low byte goes first: 8000 is 0x1F40 and is written as
    // 40 1F 00 00.
    auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&w](uint16_t v) { for (int i = 0; i < 2; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    // The RIFF size leaves out its own first 8 bytes: 52 - 8 = 44, or 36 bytes of header plus the
    // 8 data bytes.
    u32(36 + 8);
    w += "WAVEfmt ";
    // These fields must agree: 1 channel of 16 bits gives a block of 2 bytes, and 8000 blocks a
    // second give 16000 bytes a second.
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(8);
    w += std::string(8, '\0');
    return w;
  }

  ResMgr& rm() { return ResMgr::Instance(); }
  template <class T>
  bool Done(const Engine::Task<T>& task) {
    // True says only that the task has ended. A get that failed to load also completes, with an
    // empty result, so callers check GetResult separately.
    return FramesUntil([&] { return task.IsCompleted(); });
  }
};

// What each kind of get and release leaves on the handle (-1: none registered) and the bundle.
TEST_F(AssetRequestTest, EveryKindOfGetAndReleaseMovesTheCountsAsTheTableSays) {
  StartPump();
  using Count = int64_t (*)(const std::string&);
  // HandleCount is a template on the asset type; taking the instances as plain function pointers
  // lets cases of different types sit in one table.
  const Count text = &HandleCount<TextAsset>, sprite = &HandleCount<Sprite>, prefab = &HandleCount<GameObjectTemplate>;
  struct Case {
    const char* name;
    std::function<void()> act;
    Count handleOf;
    const char* asset;
    const char* bundle;
    // Signed, unlike the bundle count, to have room for -1.
    int64_t handle;
    uint32_t bundleCount;
  };
  // A get adds one to the handle of its name and type and one to the record of its bundle; a
  // release takes both down. The cases where the two columns differ are those where no handle of
  // the requested type exists.
  const Case cases[] = {
      {"sync get, no handle, bundle loads", [this] { EXPECT_TRUE(rm().GetTextAsset("texts/a")); },
       text, "texts/a", "texts/a", 1, 1},
      {"sync get, handle registered",
       [this] {
         rm().GetTextAsset("texts/a");
         const float before = Record("texts/a")->UnloadAt;
         // Lets game time pass between the two gets; with no time between them a renewed deadline
         // could equal the old one and the strict comparison would fail.
         Frames(3);
         EXPECT_TRUE(rm().GetTextAsset("texts/a"));
         EXPECT_GT(Record("texts/a")->UnloadAt, before);  // deadline renewed
       },
       text, "texts/a", "texts/a", 2, 2},
      {"sync get, asset missing in a loaded bundle: both references stay",
       [this] { EXPECT_FALSE(rm().GetSprite("texts/a")); }, sprite, "texts/a", "texts/a", 1, 1},
      {"sync get, bundle file missing: the bundle reference alone",
       [this] {
         // Only the file is deleted; the name still resolves to a bundle. That is why a record
         // exists and keeps a reference here, whereas the unknown path nowhere/x leaves no record
         // at all.
         std::filesystem::remove(PackagedFile("texts/b"));
         EXPECT_FALSE(rm().GetTextAsset("texts/b"));
       },
       text, "texts/b", "texts/b", -1, 1},
      {"async get, no handle, bundle loads",
       [this] {
         auto task = rm().GetSpriteAsync("ui/icons/sword", LQP::Normal);
         ASSERT_TRUE(Done(task));
         EXPECT_TRUE(task.GetResult());
       },
       sprite, "ui/icons/sword", "ui/icons", 1, 1},
      {"async get, handle registered",
       [this] {
         rm().GetSprite("ui/icons/sword");
         auto task = rm().GetSpriteAsync("ui/icons/sword", LQP::Normal);
         EXPECT_TRUE(task.IsCompleted());  // loaded: nothing waits
         EXPECT_TRUE(task.GetResult());
       },
       sprite, "ui/icons/sword", "ui/icons", 2, 2},
      {"async get, bundle file missing",
       [this] {
         // The asynchronous path must end with the same counts as the synchronous case above: no
         // handle, one bundle reference.
         std::filesystem::remove(PackagedFile("texts/b"));
         auto task = rm().GetAssetAsync<TextAsset>("texts/b", LQP::Normal, false);
         ASSERT_TRUE(Done(task));
         EXPECT_FALSE(task.GetResult());
       },
       text, "texts/b", "texts/b", -1, 1},
      {"two concurrent async gets share one load",
       [this] {
         // Both requests are made before a frame runs, so the second meets the first still
         // pending. One load serves both, yet each caller owns a reference, which makes 2 and 2.
         auto one = rm().GetSpriteAsync("ui/icons/sword", LQP::Normal);
         auto two = rm().GetSpriteAsync("ui/icons/sword", LQP::Normal);
         EXPECT_FALSE(one.IsCompleted());
         ASSERT_TRUE(Done(one) && Done(two));
         EXPECT_TRUE(one.GetResult());
         EXPECT_EQ(one.GetResult(), two.GetResult());
       },
       sprite, "ui/icons/sword", "ui/icons", 2, 2},
      {"a sync get while an async get of the same asset is queued",
       [this] {
         auto pending = rm().GetSpriteAsync("ui/icons/sword", LQP::Normal);
         // The synchronous get cannot wait for the queue and returns its asset at once. The queued
         // request must then finish with that same object and not with a second copy.
         auto now = rm().GetSprite("ui/icons/sword");
         EXPECT_TRUE(now);
         ASSERT_TRUE(Done(pending));
         EXPECT_EQ(pending.GetResult(), now);
       },
       sprite, "ui/icons/sword", "ui/icons", 2, 2},
      {"release of n, handle registered",
       [this] {
         // Two gets bring both counts to 2 and the release of 2 brings both to 0. The handle stays
         // registered at zero, so the table expects 0 and not -1.
         rm().GetPrefab("prefabs/hero");
         rm().GetPrefab("prefabs/hero");
         rm().ReleasePrefab("prefabs/hero", 0);  // nothing
         EXPECT_EQ(HandleCount<GameObjectTemplate>("prefabs/hero"), 2);
         rm().ReleasePrefab("prefabs/hero", 2);
       },
       prefab, "prefabs/hero", "prefabs/hero", 0, 0},
      {"release of n, no handle of the type: the bundle count alone",
       [this] {
         rm().GetSprite("ui/icons/sword");
         rm().GetSprite("ui/icons/sword");
         // Two sprite gets make 2 and 2. No Texture2D handle exists for this name, so the release
         // lowers only the bundle, 2 - 1 = 1, and the sprite handle keeps its 2.
         rm().ReleaseTexture("ui/icons/sword", 1);
       },
       sprite, "ui/icons/sword", "ui/icons", 2, 1},
      {"a failed get given back by a release of 1",
       [this] {
         std::filesystem::remove(PackagedFile("texts/b"));
         rm().GetTextAsset("texts/b");
         // A failed get still holds one bundle reference, so the caller owes a release even though
         // it received nothing: 1 - 1 = 0.
         rm().ReleaseTextAsset("texts/b", 1);
       },
       text, "texts/b", "texts/b", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pack();  // restores removed files; forgets everything loaded
    // An ASSERT that fails inside act leaves only that lambda; the two count checks below still
    // run, and the trace names the case.
    c.act();
    EXPECT_EQ(c.handleOf(c.asset), c.handle);
    EXPECT_EQ(BundleCount(c.bundle), c.bundleCount);
  }
}

// Contrasts with the removed-file cases: a name that maps to no bundle makes no record, so both
// kinds of get come back empty and the release afterwards has nothing to lower and logs no error.
TEST_F(AssetRequestTest, APathWithoutABundleIsNotFoundAndTakesNothing) {
  StartPump();
  EXPECT_FALSE(rm().GetTextAsset("nowhere/x"));
  EXPECT_EQ(log.Count("尝试加载不存在的资源:nowhere/x", LogType::Error), 1);
  EXPECT_FALSE(Record("nowhere/x"));
  auto task = rm().GetAssetAsync<TextAsset>("nowhere/x", LQP::Normal, false);
  ASSERT_TRUE(Done(task));
  EXPECT_FALSE(task.GetResult());
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());
  rm().ReleaseTextAsset("nowhere/x", 1);  // nothing to give back
  EXPECT_EQ(log.Count("Release Bundle Info Error"), 0);
}

// The prefix test ignores letter case, while the logged message repeats the name in the caller's
// spelling.
TEST_F(AssetRequestTest, SynchronousGetsOfOnDemandFilesAreRefusedInAnyLetterCase) {
  StartPump();
  for (const char* name : {"dynamicres/far", "DynamicRes/far", "DYNAMICRES/far"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rm().GetSprite(name));
    EXPECT_EQ(log.Count(std::string("动态资源只能使用异步接口") + name, LogType::Error), 1);
  }
  EXPECT_TRUE(ResMgr::bundleInfoCaches.empty());  // no reference taken, no record made
}

TEST_F(AssetRequestTest, NamesThatDifferInLetterCaseGetTwoHandlesOnOneBundle) {
  auto lower = rm().GetSprite("ui/icons/sword");
  auto mixed = rm().GetSprite("UI/Icons/Sword");
  // The cache key is the name as the caller spelled it, but the bundle and in-bundle lookups
  // ignore case. Two handles therefore hold one and the same sprite.
  EXPECT_EQ(lower, mixed);
  EXPECT_NE(ResMgr::GetAssetInfoFromCache<Sprite>("ui/icons/sword"), ResMgr::GetAssetInfoFromCache<Sprite>("UI/Icons/Sword"));
  // The two handles add one reference each to the shared record.
  EXPECT_EQ(BundleCount("ui/icons"), 2u);
  // The same name as another type is another handle too.
  EXPECT_TRUE(rm().GetTexture("ui/icons/sword"));
  EXPECT_NE(ResMgr::GetAssetInfoFromCache<Texture2D>("ui/icons/sword"), nullptr);
}

// The in-bundle names an asset loader tries, in order.
TEST_F(AssetRequestTest, TheSearchTriesTheTypesExtensionsThenTheNameThenTheFileName) {
  // A DataAsset subclass that exists only to have its own asset type. The table shows that such a
  // subclass gets the .asset extension tried, while DataAsset itself does not.
  class HeroStats : public Engine::DataAsset {
    HALVORN_ASSET_TYPE(HeroStats, Engine::DataAsset)
  };
  struct Case {
    const char* name;
    const Engine::AssetType* type;
    std::vector<std::string> paths;
  };
  const std::string p = "assets/bundleresources/";
  // Names are lowered first, then the type's extensions are tried only if the file name has none.
  // "sword.PNG" already has one and gets a single full path; the dot in "a.b/c" belongs to the
  // folder, so .png and .jpg are still added; the bare dot in "ui/x." counts as no extension and
  // gives "x..mat". The last entry is the file name alone, with the extension the caller wrote.
  const Case cases[] = {
      {"UI/Icons/Sword", &Sprite::StaticType(),
       {p + "ui/icons/sword.png", p + "ui/icons/sword.jpg", p + "ui/icons/sword", "sword"}},
      {"ui/icons/sword.PNG", &Sprite::StaticType(), {p + "ui/icons/sword.png", "sword.png"}},
      {"data/hero", &HeroStats::StaticType(), {p + "data/hero.asset", p + "data/hero", "hero"}},
      {"data/hero", &Engine::DataAsset::StaticType(), {p + "data/hero", "hero"}},
      {"texts/a", &TextAsset::StaticType(), {p + "texts/a", "a"}},
      {"a.b/c", &Texture2D::StaticType(), {p + "a.b/c.png", p + "a.b/c.jpg", p + "a.b/c", "c"}},
      {"ui/x.", &Engine::Material::StaticType(), {p + "ui/x..mat", p + "ui/x.", "x."}},
      // All sub-assets: the array type is in no table.
      {"sheets/hero_sheet", nullptr, {p + "sheets/hero_sheet", "hero_sheet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetLoader loader;
    // A null type in the table stands for a request for all sub-assets. The raw info then still
    // carries Sprite as its type, and it is the AssetArray result type given to Init that leaves
    // the extensions out.
    AssetRawInfo raw(c.name, nullptr, {}, c.type == nullptr, c.type ? c.type : &Sprite::StaticType());
    if (c.type)
      loader.Init(raw, {}, LQP::Normal, true, typeid(std::shared_ptr<Sprite>));
    else
      loader.Init(raw, {}, LQP::Normal, true, typeid(Framework::ResAssets::LoadHelper::AssetArray));
    EXPECT_EQ(loader.SearchPaths(), c.paths);
    // Init only works out the names and queues the item; no bundle is opened, so empty bundle data
    // is enough here.
    EXPECT_EQ(loader.State(), Framework::Utility::AsyncQueue::QueueItemState::InQueue);
  }
}

TEST_F(AssetRequestTest, EveryAssetTypeLoadsByItsName) {
  EXPECT_EQ(rm().GetText("texts/a"), "alpha");
  // A missing text gives no value, which a caller can tell from a text that is present but empty.
  EXPECT_FALSE(rm().GetText("texts/none"));
  EXPECT_EQ(rm().GetTexture("ui/icons/sword")->width(), 4);
  EXPECT_EQ(rm().GetSprite("ui/icons/shield")->name, "shield");
  EXPECT_EQ(rm().GetMaterial("ui/mats/glow")->shaderName(), "UI/Glow");
  auto data = rm().GetScriptableObject("data/hero");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data().value("hp", 0), 12);
  auto clip = rm().GetAudioClip("sound/click");  // stored as .wav: found by its file name
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_TRUE(rm().GetPrefab("prefabs/hero"));
  // The atlas was packed from the folder ui/icons, so its sprites go by file name without
  // extension.
  EXPECT_EQ(rm().GetAtlasSprite("atlas/main", "sword")->name, "sword");
  // An unknown sprite in an atlas gives null, unlike a sprite sheet, where the same mistake
  // throws.
  EXPECT_FALSE(rm().GetAtlasSprite("atlas/main", "axe"));
  EXPECT_FALSE(rm().GetAtlasSprite("atlas/none", "sword"));
}

TEST_F(AssetRequestTest, SheetSpritesComeByNameFromTheSheetHandle) {
  EXPECT_EQ(rm().GetAtlasSprite("sheets/hero_sheet", "right")->name, "right");
  EXPECT_EQ(rm().GetAtlasSprite("sheets/hero_sheet", "left")->name, "left");
  // The whole sheet is cached under the Sprite type with one handle for all its sprites, so the
  // two gets above show up as a refCount of 2 on it.
  auto sheet = ResMgr::GetAssetInfoFromCache<Sprite>("sheets/hero_sheet");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->SpriteCount(), 2u);
  EXPECT_EQ(sheet->refCount, 2u);
  // The reference is taken before the name is looked up and is kept when the lookup throws, so the
  // sheet now stands at 3.
  EXPECT_THROW(rm().GetAtlasSprite("sheets/hero_sheet", "middle"), std::out_of_range);
  // ReleaseSprite gives a sheet's references back completely; the atlas release finds no handle.
  rm().ReleaseSpriteAtlas("sheets/hero_sheet", 1);
  EXPECT_EQ(sheet->refCount, 3u);
  EXPECT_EQ(BundleCount("sheets/hero_sheet"), 2u);
  rm().ReleaseSprite("sheets/hero_sheet", 2);
  EXPECT_EQ(BundleCount("sheets/hero_sheet"), 0u);
}

TEST_F(AssetRequestTest, ASheetFirstRequestedAsOneSpriteHasNoSpriteTable) {
  // The first request decides what the handle holds. Loaded as a single sprite it has no name
  // table, and the later sheet request reuses this loaded handle, so it returns null instead of
  // loading the sheet or throwing.
  EXPECT_TRUE(rm().GetSprite("sheets/hero_sheet"));
  EXPECT_FALSE(rm().GetAtlasSprite("sheets/hero_sheet", "left"));
  EXPECT_FALSE(ResMgr::GetAssetInfoFromCache<Sprite>("sheets/hero_sheet")->HasSpriteTable());
}

TEST_F(AssetRequestTest, SubAssetListsKeepTheirLastSpriteOfEachName) {
  auto record = rm().LoadBundle("texts/a", false, LQP::Normal);
  // No asset of this name is in the bundle; the handle is made by hand so that UpdateState can be
  // given chosen lists without a loader.
  auto handle = record->CreateAssetInfo<Sprite>("made/up", true);
  auto texture = std::make_shared<Texture2D>(4, 4);
  auto make = [&](const char* name) {
    auto s = Sprite::Create(texture, Engine::Rect(0, 0, 1, 1), Engine::Vector2(0.5f, 0.5f));
    s->name = name;
    return s;
  };
  auto a1 = make("a"), b = make("b"), a2 = make("a");
  // The texture is skipped and a2 replaces a1 under the shared name "a", so four entries leave two
  // sprites. The handle's main asset is the last sprite of the list.
  handle->UpdateState(std::vector<std::shared_ptr<Engine::Asset>>{a1, texture, b, a2});
  EXPECT_EQ(handle->State, AssetState::Loaded);
  EXPECT_EQ(handle->SpriteCount(), 2u);
  EXPECT_EQ(handle->GetSubAsset("a"), a2);
  EXPECT_EQ(handle->Asset, a2);

  auto plain = record->CreateAssetInfo<TextAsset>("made/none", true);
  plain->UpdateState(std::vector<std::shared_ptr<Engine::Asset>>{texture});
  EXPECT_EQ(plain->State, AssetState::Loaded);  // loaded, with no sprite and no asset
  EXPECT_FALSE(plain->Asset);
  EXPECT_EQ(plain->SpriteCount(), 0u);

  auto empty = record->CreateAssetInfo<Sprite>("made/empty", true);
  // Only an empty list counts as a failed load. A list with nothing usable, as just above, still
  // ends in Loaded, so Loaded alone does not promise an asset.
  empty->UpdateState(std::vector<std::shared_ptr<Engine::Asset>>{});
  EXPECT_EQ(empty->State, AssetState::Error);
  EXPECT_EQ(log.Count("asset load failed made/empty", LogType::Error), 1);
}

TEST_F(AssetRequestTest, AHandleInErrorLoadsAgainOnTheNextGet) {
  // The bundle opens but holds no text of this name, so the failure lies in the asset and a handle
  // is registered, in state Error.
  EXPECT_FALSE(rm().GetAsset<TextAsset>("ui/icons/sword", LQP::Normal, false));
  auto handle = ResMgr::GetAssetInfoFromCache<TextAsset>("ui/icons/sword");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->State, AssetState::Error);
  EXPECT_EQ(log.Count("asset load failed ui/icons/sword", LogType::Error), 1);
  rm().GetAsset<TextAsset>("ui/icons/sword", LQP::Normal, false);
  EXPECT_EQ(log.Count("asset load failed ui/icons/sword", LogType::Error), 2);  // loaded again
  // The failed gets took one reference each, which the caller has to give back like those of
  // successful gets.
  EXPECT_EQ(handle->refCount, 2u);
}

TEST_F(AssetRequestTest, TemplatesBecomeSceneObjectsWithTheirComponents) {
  StartPump();
  auto first = rm().GetGameObjectAsync("prefabs/hero", LQP::Normal);
  ASSERT_TRUE(Done(first));
  auto hero = first.GetResult();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name, "Hero(Clone)");
  ASSERT_TRUE(hero->GetComponent<Badge>());
  EXPECT_EQ(hero->GetComponent<Badge>()->label, "brave");
  EXPECT_TRUE(hero->transform()->Find("Cape"));
  // The template is loaded now: the next creation has its object when the call returns.
  auto second = rm().GetGameObjectAsync("prefabs/hero", LQP::Normal);
  // With the template loaded and a free creation slot, no frame is needed between the request and
  // its result.
  ASSERT_TRUE(second.IsCompleted());
  EXPECT_TRUE(second.GetResult());
  EXPECT_NE(second.GetResult().Get(), hero.Get());
  // The template references stay with the caller; the creation's own reference is back.
  EXPECT_EQ(HandleCount<GameObjectTemplate>("prefabs/hero"), 2);
  EXPECT_EQ(BundleCount("prefabs/hero"), 2u);

  // The synchronous way leaves a template reference with the caller too, so the bundle goes from 2
  // to 3.
  auto third = rm().Instantiate("prefabs/hero");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->GetComponent<Badge>()->label, "brave");
  EXPECT_EQ(BundleCount("prefabs/hero"), 3u);
  // Nothing is created when the template is missing; the caller gets an empty reference and the
  // log names the prefab.
  EXPECT_FALSE(rm().Instantiate("prefabs/none"));
  EXPECT_EQ(log.Count("Failed to instantiate prefab 'prefabs/none': prefab is null", LogType::Error), 1);
}

TEST_F(AssetRequestTest, CreationFromAReleasedBundleFailsAndTakesNoReference) {
  auto prefab = rm().GetPrefab("prefabs/hero");
  auto handle = ResMgr::GetAssetInfoFromCache<GameObjectTemplate>("prefabs/hero");
  ASSERT_TRUE(handle);
  Framework::ResAssets::LoadHelper::GOCreator creator;
  // Links the raw info to its own handle, as the creator reaches the template and the bundle
  // record through it.
  handle->RawInfo.SetAssetInfo(handle);
  auto record = Record("prefabs/hero");
  // Set by hand to reach a state in which the bundle is both loaded and released; the expected
  // message prints the two flags.
  record->BundleReleased = true;
  const uint32_t before = record->refCount;
  creator.Init(handle->RawInfo, {}, LQP::Normal, true, typeid(Engine::Ref<Engine::GameObject>));
  // The check happens inside Init, so the creator is in Error at once, before a queue could start
  // it.
  EXPECT_EQ(creator.State(), Framework::Utility::AsyncQueue::QueueItemState::Error);
  EXPECT_EQ(log.Count("Bundle is not loaded or released in GOCreator: prefabs/hero Loaded=True Released=True",
                      LogType::Error),
            1);
  EXPECT_EQ(record->refCount, before);
  EXPECT_FALSE(creator.GetResult().has_value());
}

TEST_F(AssetRequestTest, GetGameObjectOfAMissingTemplateMakesNoCreationRequest) {
  StartPump();
  // The bundle texts/a exists but holds no template, so the request stops after the template load:
  // one load error and no creation error.
  auto task = rm().GetGameObjectAsync("texts/a", LQP::Normal);  // a bundle without that template
  ASSERT_TRUE(Done(task));
  EXPECT_FALSE(task.GetResult());
  EXPECT_EQ(log.Count("asset load failed texts/a", LogType::Error), 1);
  EXPECT_EQ(log.Count("Failed to instantiate GameObject"), 0);
}

TEST_F(AssetRequestTest, CancellableWaitsFollowGameTimeAndEndOnCancel) {
  StartPump();
  // The delay is in milliseconds of game time. A frame here is 0.1 s, so 500 ms needs about five
  // frames and is still open after three.
  auto delay = ResMgr::CancelAbleDelay(500);
  auto frames = ResMgr::CancelAbleFrameDelay(3);
  Frames(3);  // 0.3 s
  EXPECT_TRUE(frames.IsCompleted());
  EXPECT_FALSE(delay.IsCompleted());
  Engine::Time::timeScale = 0.f;
  // Twenty frames would cover the remaining 0.2 s many times over, but with timeScale 0 game time
  // stands still.
  Frames(20);
  EXPECT_FALSE(delay.IsCompleted());  // frozen
  // Cancels the waits through the shared source; the frame that follows lets the pending delay
  // notice it.
  ResMgr::CancelLoadTask();
  Frames(1);
  EXPECT_TRUE(delay.IsCanceled());
  // timeScale is global, so it is put back for the tests that follow. The checks above are
  // EXPECTs, which do not return early, so this line is reached even when one fails.
  Engine::Time::timeScale = 1.f;
}

}  // namespace
}  // namespace Halvorn::BundleTest
