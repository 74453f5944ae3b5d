// The typed asset requests as Lua calls them: every asset type got, used and given back with the
// default arguments, the awaitable gets as task objects, and the counts back where they began.
#include <gtest/gtest.h>

#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "resources/ResourcePath.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

// Runs Lua chunks against bundles packed for the test and checks both the values they return and
// the references they leave. The bindings are registered once for the suite; SetUp then writes a
// small resource tree and packs it, and the test's own Lua state runs the script. Results come
// back as the chunk's return list or, for a coroutine, through a global that C++ polls between
// frames. The bundle counts are read from C++, so a script that misses a release leaves a count
// above zero.
class AssetRequestLuaTest : public BundleFixture {
 protected:
  // Runs before the first fixture object is built, so the bindings are registered by the time the
  // lua member is constructed.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterResourcePathLua();
    RegisterResMgrLua();
  }
  void SetUp() override {
    BundleFixture::SetUp();
    // Strategy 0 makes one bundle of a folder and strategy 2 one of a file: ui/icons/sword.png
    // lands in bundle ui/icons, texts/a.txt in bundle texts/a. The counts below are looked up by
    // these bundle names.
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/ui", "Strategy": 0},
      {"Dir": "Assets/BundleResources/prefabs", "Strategy": 2},
      {"Dir": "Assets/BundleResources/atlas", "Strategy": 2},
      {"Dir": "Assets/BundleResources/texts", "Strategy": 2},
      {"Dir": "Assets/BundleResources/data", "Strategy": 2},
      {"Dir": "Assets/BundleResources/sheets", "Strategy": 2}])");
    PutResource("sheets/hero_sheet.png", Png(4, 2, 0xffffffffu));
    // Only "left" is cut from the sheet, which leaves "middle" free to serve as the missing
    // sprite.
    PutResource("sheets/hero_sheet.png.meta", R"({"sprites": [{"name": "left", "rect": [0, 0, 2, 2]}]})");
    PutResource("ui/icons/sword.png", Png(4, 4, 0xff0000ffu));
    PutResource("ui/mats/glow.mat", R"({"shader": "UI/Glow"})");
    PutResource("prefabs/hero.prefab", R"({"name": "Hero", "children": [{"name": "Cape"}]})");
    PutResource("atlas/main.spriteatlas", R"({"sprites": ["ui/icons"]})");
    PutResource("texts/a.txt", "alpha");
    PutResource("data/hero.asset", R"({"type": "HeroStats", "data": {"hp": 12}})");
    Pack();
  }
  Lua::State lua;
};

TEST_F(AssetRequestLuaTest, EveryTypeIsGotUsedAndGivenBack) {
  // Releases mirror the gets: GetText and GetTextAsset both hold texts/a, hence the release of 2.
  // The missing prefab goes through tostring because storing a plain nil would add no entry to out
  // and the list would come back one short.
  auto r = lua.DoString(R"(
    local rm = Halvorn.ResMgr.Instance
    local out = {}
    out[#out + 1] = rm:GetText("texts/a")
    out[#out + 1] = rm:GetTextAsset("texts/a").text
    out[#out + 1] = rm:GetTexture("ui/icons/sword").width
    out[#out + 1] = rm:GetSprite("ui/icons/sword").name
    out[#out + 1] = rm:GetMaterial("ui/mats/glow").shaderName
    out[#out + 1] = rm:GetAtlasSprite("atlas/main", "sword").name
    out[#out + 1] = rm:GetScriptableObject("data/hero").json
    local hero = rm:Instantiate("prefabs/hero")
    out[#out + 1] = hero.name .. "/" .. hero.transform:GetChild(0).name
    out[#out + 1] = tostring(rm:GetPrefab("prefabs/none"))
    rm:ReleaseTextAsset("texts/a", 2)
    rm:ReleaseTexture("ui/icons/sword")
    rm:ReleaseSprite("ui/icons/sword")
    rm:ReleaseMaterial("ui/mats/glow")
    rm:ReleaseSpriteAtlas("atlas/main")
    rm:ReleaseScriptableObject("data/hero")
    rm:ReleasePrefab("prefabs/hero")
    Engine.Object.DestroyImmediate(hero)
    return table.unpack(out))");
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0].As<std::string>(), "alpha");
  EXPECT_EQ(r[1].As<std::string>(), "alpha");
  EXPECT_EQ(r[2].As<int>(), 4);
  EXPECT_EQ(r[3].As<std::string>(), "sword");
  EXPECT_EQ(r[4].As<std::string>(), "UI/Glow");
  EXPECT_EQ(r[5].As<std::string>(), "sword");
  EXPECT_EQ(r[6].As<std::string>(), R"({"hp":12})");
  EXPECT_EQ(r[7].As<std::string>(), "Hero(Clone)/Cape");
  EXPECT_EQ(r[8].As<std::string>(), "nil");
  for (const char* bundle : {"texts/a", "ui/icons", "ui/mats", "atlas/main", "data/hero", "prefabs/hero"})
    EXPECT_EQ(BundleCount(bundle), 0u) << bundle;
}

TEST_F(AssetRequestLuaTest, AwaitableGetsAreTaskObjects) {
  StartPump();
  // result and co are globals on purpose: C++ reads result from later chunks, and co keeps the
  // suspended coroutine reachable for Lua's collector. GetGameObjectAsync leaves a template
  // reference just as GetPrefabAsync does, so the prefab is released with 2.
  lua.DoString(R"(
    local rm = Halvorn.ResMgr.Instance
    local Q = Halvorn.Framework.Utility.AsyncQueue.LoadQueuePriority
    result = nil
    co = coroutine.create(function()
      local sprite = await(rm:GetSpriteAsync("ui/icons/sword"))
      local texture = await(rm:GetTexture2DAsync("ui/icons/sword", Q.High))
      local atlasSprite = await(rm:GetAtlasSpriteAsync("atlas/main", "sword"))
      local go = await(rm:GetGameObjectAsync("prefabs/hero"))
      local template = await(rm:GetPrefabAsync("prefabs/hero"))
      local material = await(rm:GetMaterialAsync("ui/mats/glow"))
      await(Halvorn.ResMgr.CancelAbleFrameDelay(2))
      await(Halvorn.ResMgr.CancelAbleDelay(100))
      result = sprite.name .. texture.width .. atlasSprite.name .. go.name .. template.name .. material.shaderName
      Engine.Object.DestroyImmediate(go)
      rm:ReleaseSprite("ui/icons/sword")
      rm:ReleaseTexture("ui/icons/sword")
      rm:ReleaseSpriteAtlas("atlas/main")
      rm:ReleasePrefab("prefabs/hero", 2)
      rm:ReleaseMaterial("ui/mats/glow")
    end)
    assert(coroutine.resume(co)))");
  ASSERT_TRUE(FramesUntil([&] { return lua.DoString("return result ~= nil")[0].As<bool>(); }));
  // The instance is named after the template's JSON, "Hero" plus "(Clone)", while the template
  // itself carries its file name, "hero".
  EXPECT_EQ(lua.DoString("return result")[0].As<std::string>(), "sword4swordHero(Clone)heroUI/Glow");
  for (const char* bundle : {"ui/icons", "ui/mats", "atlas/main", "prefabs/hero"}) EXPECT_EQ(BundleCount(bundle), 0u) << bundle;
}

TEST_F(AssetRequestLuaTest, ASheetsMissingSpriteRaisesAndStatesAndTheManifestAreReadable) {
  // The C++ exception for an unknown sheet sprite arrives as a Lua error, so pcall is needed to
  // keep the chunk running and hand back the message.
  auto r = lua.DoString(R"(
    local rm = Halvorn.ResMgr.Instance
    local left = rm:GetAtlasSprite("sheets/hero_sheet", "left")
    local ok, err = pcall(function() return rm:GetAtlasSprite("sheets/hero_sheet", "middle") end)
    return left.name, ok, tostring(err), Halvorn.AssetState.Loaded,
           table.concat(Halvorn.ResMgr.BundleManifest:GetAllAssetBundles(), ","))");
  EXPECT_EQ(r[0].As<std::string>(), "left");
  EXPECT_FALSE(r[1].As<bool>());
  // Searched for as a part of the text, which leaves room for anything Lua puts around the
  // message.
  EXPECT_NE(r[2].As<std::string>().find("sprite not found in sheets/hero_sheet: middle"), std::string::npos);
  // Pins the number scripts see for AssetState.Loaded.
  EXPECT_EQ(r[3].As<int>(), 2);
  EXPECT_NE(r[4].As<std::string>().find("sheets/hero_sheet"), std::string::npos) << r[4].As<std::string>();
}

}  // namespace
}  // namespace Halvorn::BundleTest
