/*
 * Builds small asset bundles in memory or in temporary files, opens them through AssetBundle and
 * checks what comes out: lookup by name and type, decoding of each kind of entry used here,
 * unloading, damaged input and asynchronous requests. UiEntries supplies the common content, Bytes
 * turns entries into a bundle, and the fixture resets the state that tests share: loaded bundles,
 * the clock and the task scheduler. Asynchronous requests finish when NextFrame raises the frame
 * number and runs the task point, or earlier if their result is read or their bundle is unloaded.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace {

using BundleFormat::AssetKind;
using BundleFormat::Entry;

// The picture has a single colour, so a pixel check does not depend on which way up the rows are
// stored.
std::string Png(int w, int h, uint32_t rgba = 0xff0000ffu) {
  Texture2D t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel32(x, y, rgba);
  return t.EncodeToPNG();
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed write
// the test goes on with an empty string.
std::string Bytes(const std::string& bundleName, const std::vector<Entry>& entries) {
  std::string error;
  auto bytes = BundleFormat::Write(bundleName, entries, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

// The class name has to match the "type" in the heroes.asset entry, and SetUp registers it before
// a bundle is loaded.
class HeroData : public DataAsset {
  HALVORN_ASSET_TYPE(HeroData, DataAsset)
};

// Serves both as the texture's entry name and as the material's "_MainTex" reference, so the two
// cannot drift apart.
const std::string kIcon = "assets/bundleresources/ui/icons/sword.png";

// Order matters: other tests take the icon as [0] and the material as [2]. The atlas joins two
// PNGs in its data, and "pages" gives their byte lengths so that they can be split again. The
// second length is measured on a picture of the default colour while the data holds another
// colour, so the colour must not change the encoded length.
std::vector<Entry> UiEntries() {
  return {
      {kIcon, AssetKind::Texture,
       R"({"sprites":[{"name":"sword","rect":[0,0,4,2]},{"name":"hilt","rect":[0,2,4,2],"pivot":[0,1],"pixelsPerUnit":50}]})",
       Png(4, 4)},
      {"assets/bundleresources/ui/atlas/main.spriteatlas", AssetKind::SpriteAtlas,
       R"({"pages":[)" + std::to_string(Png(2, 2).size()) + "," + std::to_string(Png(3, 3).size()) +
           R"(],"sprites":[{"name":"a","page":0,"rect":[0,0,2,2]},{"name":"b","page":1,"rect":[1,1,2,2]}]})",
       Png(2, 2) + Png(3, 3, 0x00ff00ffu)},
      {"assets/bundleresources/ui/mat/glow.mat", AssetKind::Material,
       R"({"shader":"UI/Glow","renderQueue":3000,"keywords":["GLOW"],"floats":{"_Power":2.5},)"
       R"("colors":{"_Color":[1,0,0,1]},"textures":{"_MainTex":")" + kIcon + R"("}})",
       ""},
      {"assets/bundleresources/ui/sfx/click.wav", AssetKind::AudioClip, R"({"channels":2,"frequency":100,"samples":50})",
       "RIFFdata"},
      {"assets/bundleresources/ui/data/heroes.asset", AssetKind::Data, R"({"type":"HeroData","data":{"n":7}})", ""},
      {"assets/bundleresources/ui/prefabs/panel.prefab", AssetKind::Template,
       R"({"name":"Panel","children":[{"name":"Title"}]})", ""},
      {"bundle", AssetKind::Text, "", "[]"},
  };
}

class BundleAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataAsset::RegisterType<HeroData>();
    Time::Reset();
    TaskScheduler::Reset();
  }
  // Open bundles are listed for the whole process, so one left behind would upset the exact counts
  // in a later test.
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    TaskScheduler::Reset();
  }
  // One frame: a new frame number, then the frame's task point.
  void NextFrame() {
    // The number has to rise before the task point runs, since work asked for in a frame is not
    // finished in that same frame.
    ++Time::frameCount;
    TaskScheduler::RunFramePoint();
  }
  // HALVORN_TEST_TMP overrides gtest's own folder. The folder is emptied first so that files of an
  // earlier run cannot affect the result, which also means that each test needs its own name.
  std::string TempDir(const std::string& name) {
    const char* root = std::getenv("HALVORN_TEST_TMP");
    auto dir = std::filesystem::path(root ? root : ::testing::TempDir()) / ("bundle_asset_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Opened as binary so that no platform rewrites line ends inside the bundle. The temporary
    // stream closes at the end of the statement, so the file is complete on return, and a file
    // already there is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(BundleAssetTest, NamesFindAssetsCaseInsensitivelyByPathOrFileName) {
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", UiEntries()));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bundleName(), "ui");
  struct Case {
    const char* name;
    bool found;
  };
  // A bare file name matches with or without its extension and a full path only with it, while a
  // partial path matches nothing. Letter case is ignored throughout.
  const Case cases[] = {
      {"assets/bundleresources/ui/icons/sword.png", true},
      {"Assets/BundleResources/UI/Icons/Sword.PNG", true},
      {"sword.png", true},
      {"sword", true},
      {"SWORD", true},
      {"assets/bundleresources/ui/icons/sword", false},  // a path needs its extension
      {"icons/sword.png", false},
      {"shield.png", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Contains and LoadAsset have to agree on each name, so that one can be used to predict the
    // other.
    EXPECT_EQ(b->Contains(c.name), c.found) << c.name;
    EXPECT_EQ(b->LoadAsset(c.name) != nullptr, c.found) << c.name;
  }
  EXPECT_EQ(b->GetAllAssetNames().size(), UiEntries().size());
  // Names are listed in the order in which the entries were written.
  EXPECT_EQ(b->GetAllAssetNames().front(), kIcon);
}

TEST_F(BundleAssetTest, TextureWithSpritesByType) {
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", UiEntries()));
  ASSERT_TRUE(b);
  auto tex = b->LoadAsset<Texture2D>(kIcon);
  ASSERT_TRUE(tex);
  // The texture takes its name from the file name without the extension. Its first sprite is
  // called "sword" as well, so the requested type decides which of them is returned.
  EXPECT_EQ(tex->name, "sword");
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->GetPixel32(3, 3), 0xff0000ffu);
  EXPECT_EQ(b->LoadAsset(kIcon, Texture::StaticType()), tex);  // base type finds it
  EXPECT_EQ(b->LoadAsset(kIcon), tex);                          // the main asset first

  auto sprite = b->LoadAsset<Sprite>(kIcon);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->name, "sword");
  EXPECT_EQ(sprite->texture(), tex);
  EXPECT_EQ(sprite->rect(), Rect(0, 0, 4, 2));
  // Pointers are compared here, so a second decoded copy with equal content would fail.
  EXPECT_EQ(b->LoadAsset<Sprite>(kIcon), sprite);  // same object again

  auto all = b->LoadAssetWithSubAssets(kIcon);
  // One texture and two sprites, with the main asset in front.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], tex);
  auto sprites = b->LoadAssetWithSubAssets(kIcon, Sprite::StaticType());
  ASSERT_EQ(sprites.size(), 2u);
  // The cast is unchecked and relies on the type filter above. Sprites keep the order of the meta
  // text, so index 1 is "hilt".
  auto hilt = std::static_pointer_cast<Sprite>(sprites[1]);
  EXPECT_EQ(hilt->name, "hilt");
  EXPECT_FLOAT_EQ(hilt->pixelsPerUnit(), 50.f);
  EXPECT_FLOAT_EQ(hilt->pivot().y, 2.f);  // pivot (0, 1) of a 4x2 rect, in pixels
  EXPECT_TRUE(b->LoadAssetWithSubAssets("missing").empty());
  // An entry that exists but holds nothing of the requested type gives null.
  EXPECT_FALSE(b->LoadAsset<AudioClip>(kIcon));
}

TEST_F(BundleAssetTest, EveryKindDecodes) {
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", UiEntries()));
  ASSERT_TRUE(b);

  auto atlas = b->LoadAsset<SpriteAtlas>("main.spriteatlas");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->spriteCount(), 2);
  ASSERT_TRUE(atlas->GetSprite("b"));
  // Sprite "b" lies on page 1. The width of 3 and the other colour show that the joined data was
  // split after the first PNG.
  EXPECT_EQ(atlas->GetSprite("b")->texture()->width(), 3);
  EXPECT_EQ(atlas->GetSprite("b")->texture()->GetPixel32(0, 0), 0x00ff00ffu);
  EXPECT_FALSE(atlas->GetSprite("c"));

  auto mat = b->LoadAsset<Material>("glow.mat");
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->shaderName(), "UI/Glow");
  EXPECT_EQ(mat->renderQueue, 3000);
  EXPECT_TRUE(mat->IsKeywordEnabled("GLOW"));
  EXPECT_FLOAT_EQ(mat->GetFloat("_Power"), 2.5f);
  EXPECT_EQ(mat->GetColor("_Color"), Color::red);
  // The material holds the very object that the bundle hands out for that path, not a copy of its
  // own.
  EXPECT_EQ(mat->GetTexture("_MainTex"), b->LoadAsset<Texture2D>(kIcon));

  auto clip = b->LoadAsset<AudioClip>("click.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->data(), "RIFFdata");
  // 50 samples at 100 per second last 0.5 seconds. The two channels do not halve this, so
  // "samples" counts per channel.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);

  auto hero = b->LoadAsset<HeroData>("heroes");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->data()["n"], 7);
  // Asking for the base class finds the same object as asking for the registered type.
  EXPECT_EQ(b->LoadAsset<DataAsset>("heroes"), hero);

  auto panel = b->LoadAsset<GameObjectTemplate>("panel.prefab");
  ASSERT_TRUE(panel);
  // The asset is named after its file, while the root object keeps the name from the JSON, hence
  // the different case.
  EXPECT_EQ(panel->name, "panel");
  EXPECT_EQ(panel->root().name, "Panel");
  ASSERT_EQ(panel->root().children.size(), 1u);

  auto text = b->LoadAsset<TextAsset>("bundle");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "[]");

  // Texture, its two sprites, and one object for each of the other six entries.
  EXPECT_EQ(b->LoadAllAssets().size(), 9u);
  EXPECT_EQ(b->LoadAllAssets(Sprite::StaticType()).size(), 2u);
  EXPECT_EQ(b->LoadAllAssets(Texture::StaticType()).size(), 1u);  // atlas pages are not assets of their own
}

TEST_F(BundleAssetTest, MaterialTextureFromAnotherLoadedBundle) {
  // Each bundle gets a single entry, so the material's texture path can only be resolved through
  // the other bundle.
  auto icons = AssetBundle::LoadFromMemory(Bytes("icons", {UiEntries()[0]}));
  auto mats = AssetBundle::LoadFromMemory(Bytes("mats", {UiEntries()[2]}));
  ASSERT_TRUE(icons && mats);
  auto mat = mats->LoadAsset<Material>("glow.mat");
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->GetTexture("_MainTex"), icons->LoadAsset<Texture2D>(kIcon));

  icons->Unload(true);
  // A fresh bundle makes the material decode again, now that the texture's bundle is gone.
  auto alone = AssetBundle::LoadFromMemory(Bytes("mats2", {UiEntries()[2]}));
  LogCapture log;
  auto orphan = alone->LoadAsset<Material>("glow.mat");
  // A texture that cannot be found does not fail the material: it loads with that slot empty and a
  // message in the log.
  ASSERT_TRUE(orphan);
  EXPECT_FALSE(orphan->GetTexture("_MainTex"));
  EXPECT_TRUE(log.Contains("is in no loaded bundle"));
}

TEST_F(BundleAssetTest, ManifestAsset) {
  AssetBundleManifest m({{"ui", {"icons"}}, {"icons", {}}});
  auto b = AssetBundle::LoadFromMemory(Bytes("Android", {{"assetbundlemanifest", AssetKind::Manifest, m.ToJson(), ""}}));
  ASSERT_TRUE(b);
  // The entry name is lower case, as the writer demands, so this lookup relies on names being
  // matched without regard to case.
  auto manifest = b->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllDependencies("ui"), std::vector<std::string>{"icons"});
}

TEST_F(BundleAssetTest, UnloadWithAndWithoutObjects) {
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", UiEntries()));
  auto c = AssetBundle::LoadFromMemory(Bytes("other", {{"x", AssetKind::Text, "", "x"}}));
  ASSERT_TRUE(b && c);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
  auto tex = b->LoadAsset<Texture2D>(kIcon);
  auto sprite = b->LoadAsset<Sprite>(kIcon);
  auto text = c->LoadAsset<TextAsset>("x");
  // Ref turns false once the bundle is unloaded, even though the shared pointer `b` still keeps
  // the C++ object alive for the calls below.
  Ref<AssetBundle> ref(b.get());

  b->Unload(true);
  // Passing true destroys the objects already loaded from the bundle, including those the caller
  // still holds.
  EXPECT_TRUE(tex->IsDestroyed());
  EXPECT_TRUE(sprite->IsDestroyed());
  EXPECT_FALSE(ref);
  EXPECT_TRUE(b->isUnloaded());
  {
    LogCapture log;
    // Using an unloaded bundle gives empty results and a log message.
    EXPECT_FALSE(b->LoadAsset(kIcon));
    EXPECT_FALSE(b->Contains(kIcon));
    EXPECT_TRUE(log.Contains("is unloaded"));
  }
  // Passing false closes the bundle but leaves its loaded objects usable.
  c->Unload(false);
  EXPECT_FALSE(text->IsDestroyed());
  EXPECT_EQ(text->text(), "x");
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  b->Unload(true);  // again: nothing happens
}

TEST_F(BundleAssetTest, UnloadAllAssetBundles) {
  auto b = AssetBundle::LoadFromMemory(Bytes("a", {{"x", AssetKind::Text, "", "x"}}));
  auto c = AssetBundle::LoadFromMemory(Bytes("b", {{"y", AssetKind::Text, "", "y"}}));
  auto x = b->LoadAsset(std::string("x"));
  AssetBundle::UnloadAllAssetBundles(true);
  EXPECT_TRUE(b->isUnloaded());
  EXPECT_TRUE(c->isUnloaded());
  // The flag reaches the loaded objects of the bundles being closed, just as it does in Unload.
  EXPECT_TRUE(x->IsDestroyed());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleAssetTest, FileAtOffsetInEveryPathForm) {
  const std::string root = TempDir("forms");
  const std::string padding = "PADDING";
  const std::string assets = root + "/packaged";
  const std::string file = assets + "/Bundles/Android/ui";
  // The bundle starts 7 bytes into the file, so it opens only when the offset equals the length of
  // the padding.
  WriteFile(file, padding + Bytes("ui", UiEntries()));
  // The package reader: the package's "assets/" are the folder `assets`.
  std::vector<std::string> asked;
  // The resolver refers to locals of this test, so it must not outlive them; it is removed further
  // down.
  AssetBundle::SetPackagedFileResolver([&](std::string_view path) -> std::optional<std::string> {
    asked.emplace_back(path);
    size_t at = path.find("!/assets/");
    if (at == std::string_view::npos) return std::nullopt;
    // "!/assets/" has 9 characters, so "/data/app/game.apk!/assets/Bundles/Android/ui" leaves
    // "Bundles/Android/ui", which is then looked up below `assets`.
    return assets + "/" + std::string(path.substr(at + 9));
  });
  const std::string forms[] = {
      file,
      "/data/app/game.apk!/assets/Bundles/Android/ui",
      "jar:file:///data/app/game.apk!/assets/Bundles/Android/ui",
  };
  for (const std::string& path : forms) {
    auto b = AssetBundle::LoadFromFile(path, padding.size());
    ASSERT_TRUE(b) << path;
    EXPECT_TRUE(b->LoadAsset<TextAsset>("bundle")) << path;
    b->Unload(true);
  }
  EXPECT_EQ(asked.size(), 2u);  // a plain path goes straight to its file
  LogCapture log;
  EXPECT_FALSE(AssetBundle::LoadFromFile(file, 0));                   // the padding is no header
  EXPECT_FALSE(AssetBundle::LoadFromFile(file, padding.size() + 1));  // nor a byte later
  EXPECT_FALSE(AssetBundle::LoadFromFile(file, 1u << 30));            // past the end
  EXPECT_FALSE(AssetBundle::LoadFromFile(root + "/missing", 0));
  EXPECT_FALSE(AssetBundle::LoadFromFile(root, 0));                   // a folder
  EXPECT_FALSE(AssetBundle::LoadFromFile("jar:file:///data/app/game.apk!/other/ui", 0));  // resolver: none
  AssetBundle::SetPackagedFileResolver(nullptr);
  EXPECT_FALSE(AssetBundle::LoadFromFile(forms[1], padding.size()));  // no package reader installed
  // One error for each of the seven failed opens above: six with the resolver installed and one
  // after its removal.
  EXPECT_EQ(log.Count("AssetBundle", LogType::Error), 7);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleAssetTest, TruncatedFilesNeverOpen) {
  const std::string root = TempDir("truncated");
  const std::string bytes = Bytes("ui", UiEntries());
  LogCapture log;
  // Every length up to the header and table, then a spread of cuts through the data.
  for (size_t n = 0; n < bytes.size(); n += (n < 600 ? 1 : 97)) {
    // The three bytes in front keep the offset in play: at n = 0 the bundle would begin exactly at
    // the end of the file. The full length is left out, since that file is whole.
    WriteFile(root + "/cut", "PAD" + bytes.substr(0, n));
    EXPECT_FALSE(AssetBundle::LoadFromFile(root + "/cut", 3)) << n;
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleAssetTest, DamagedEntryFailsAloneOthersLoad) {
  auto entries = UiEntries();
  entries[0].data = "not a png at all";                            // well-formed container, bad image
  entries.push_back({"broken.prefab", AssetKind::Template, R"({"children":[]})", ""});  // no name
  // The 9x9 rect does not fit the 2x2 picture, so the sprite cannot be made although the PNG
  // itself is good.
  entries.push_back({"badsprite.png", AssetKind::Texture, R"({"sprites":[{"name":"s","rect":[0,0,9,9]}]})", Png(2, 2)});
  // The container opens because the contents of an entry are judged when that entry is loaded.
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", entries));
  ASSERT_TRUE(b);
  LogCapture log;
  EXPECT_FALSE(b->LoadAsset(kIcon));
  EXPECT_FALSE(b->LoadAsset("broken.prefab"));
  EXPECT_FALSE(b->LoadAsset("badsprite.png"));
  // Counted before LoadAllAssets, which meets the broken entries again and could add to the log.
  EXPECT_EQ(log.Count("cannot load", LogType::Error), 3);
  EXPECT_TRUE(b->LoadAsset<TextAsset>("bundle"));
  EXPECT_EQ(b->LoadAllAssets().size(), 6u);  // the six sound entries (the material lost its texture)
}

TEST_F(BundleAssetTest, ChecksumCatchesAChangedBlobByte) {
  std::string bytes = Bytes("b", {{"a", AssetKind::Text, "", "hello"}, {"b", AssetKind::Text, "", "world"}});
  // "world" fills the last 5 bytes and "hello" the 5 before them, so this hits the second "l" and
  // makes it "helmo".
  bytes[bytes.size() - 7] ^= 1;  // inside "hello"
  auto b = AssetBundle::LoadFromMemory(bytes);
  // Opening still succeeds: an entry's checksum is compared when that entry is read, so the damage
  // stays with "a".
  ASSERT_TRUE(b);
  LogCapture log;
  EXPECT_FALSE(b->LoadAsset("a"));
  EXPECT_TRUE(log.Contains("checksum"));
  EXPECT_EQ(b->LoadAsset<TextAsset>("b")->text(), "world");
}

TEST_F(BundleAssetTest, AsyncOpenFinishesOnALaterFrameOrWhenRead) {
  const std::string root = TempDir("async");
  WriteFile(root + "/ui", Bytes("ui", UiEntries()));
  auto request = AssetBundle::LoadFromFileAsync(root + "/ui", 0);
  int completions = 0;
  request->OnCompleted([&] { ++completions; });
  EXPECT_FALSE(request->isDone());
  TaskScheduler::RunFramePoint();  // this frame's task point: still the frame that asked
  EXPECT_FALSE(request->isDone());
  NextFrame();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(request->assetBundle());
  // Closed here so that the count below sees only the bundle opened by the second request.
  request->assetBundle()->Unload(true);

  auto forced = AssetBundle::LoadFromFileAsync(root + "/ui", 0);
  ASSERT_TRUE(forced->assetBundle());  // reading the result finishes it now
  EXPECT_TRUE(forced->isDone());
  NextFrame();  // the scheduled finish finds it done
  // Had the scheduled finish opened the file again, there would be two bundles.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

  LogCapture log;
  auto missing = AssetBundle::LoadFromFileAsync(root + "/none", 0);
  NextFrame();
  // A failed open still completes, with a null bundle, so a caller waiting on isDone does not wait
  // forever.
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->assetBundle());
}

TEST_F(BundleAssetTest, AsyncAssetLoads) {
  auto b = AssetBundle::LoadFromMemory(Bytes("ui", UiEntries()));
  auto one = b->LoadAssetAsync(kIcon, Sprite::StaticType());
  auto subs = b->LoadAssetWithSubAssetsAsync(kIcon);
  auto all = b->LoadAllAssetsAsync(Sprite::StaticType());
  // A name that is not found goes through the same steps and finishes with a null asset.
  auto none = b->LoadAssetAsync("missing");
  EXPECT_FALSE(one->isDone() || subs->isDone() || all->isDone() || none->isDone());
  NextFrame();
  EXPECT_TRUE(one->isDone() && subs->isDone() && all->isDone() && none->isDone());
  EXPECT_EQ(one->asset(), b->LoadAsset<Sprite>(kIcon));
  EXPECT_EQ(subs->allAssets().size(), 3u);
  EXPECT_EQ(all->allAssets().size(), 2u);
  EXPECT_FALSE(none->asset());

  auto forced = b->LoadAssetAsync("bundle");
  ASSERT_TRUE(forced->asset());  // read at once
  // Its result is not read before Unload, so it is the unloading that has to finish it.
  auto pending = b->LoadAssetAsync("bundle");
  b->Unload(true);  // pending requests finish before the bundle goes
  EXPECT_TRUE(pending->isDone());
  ASSERT_TRUE(pending->asset());
  // The request was given its object first, and Unload(true) then destroyed that object along with
  // the bundle.
  EXPECT_TRUE(pending->asset()->IsDestroyed());
}

}  // namespace
}  // namespace Engine
