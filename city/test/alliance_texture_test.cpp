// Alliance territory: the claim around each fort, its order, the border sides and their codes in
// the mask texture, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "city/masks/AllianceTextureGenerate.h"
#include "city/CityLua.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/Transform.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/render/MeshRenderer.h"

namespace Halvorn::City {
namespace {

// Each test drives one generator on a map object with its plane child, mostly with answers written
// as Lua text. The results are read from the generator's own caches and from the texture.
class AllianceTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    LuaModule::ResetForTests();
    env = LuaModule::Instance()._luaEnv;
    // A require finds this module through package.preload. Both predicates let every tile through
    // and count their calls in a Lua global that a test can read.
    env->DoString(R"lua(
      calls = 0
      package.preload['Map/Utils/MapUtilChikd'] = function()
        return {
          IsInBlackZone = function(x, y) calls = calls + 1; return false end,
          IsOutBorder = function(x, y) calls = calls + 1; return false end,
        }
      end
    )lua");
    map = Engine::GameObject::Create("WorldMap");
    plane = Engine::GameObject::Create(AllianceTextureGenerate::kPlaneName);
    plane->transform()->SetParent(map->transform());
    plane->SetActive(false);
    auto r = plane->AddComponent<Engine::MeshRenderer>();
    r->sharedMaterial = std::make_shared<Engine::Material>("Halvorn/AllianceLine");
    gen = map->AddComponent<AllianceTextureGenerate>();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    LuaModule::ResetForTests();
  }

  // The answer as Lua builds it.
  void Generate(const std::string& createAt, const std::string& pos) {
    auto t = env->DoString("return { CreateAt = {" + createAt + "}, Pos = {" + pos + "} }");
    gen->GenerateAllianceLine(t[0].As<Lua::Table>());
  }
  int Code(int x, int y) const {
    const uint32_t px = gen->tex2d->GetPixel32(x, y);
    // Alpha is the top byte and holds the code in hundredths: code 7 is stored as 0.07 * 255 =
    // 17.85, so 18, and 18 / 255 * 100 = 7.06 rounds back to 7.
    return static_cast<int>(std::lround((px >> 24) / 255.f * 100.f));
  }
  // The key packs both coordinates: (294, 194) is 2940194. Null when nobody owns the tile.
  const std::string* Owner(int x, int y) const { return gen->domain_cache.Find(int64_t{x} * 10000 + y); }
  // line_cache holds, in the same order, the lines a scan of the whole territory per alliance gives.
  void ExpectTheLinesOfAScanPerAlliance() {
    // A copy, because line_cache is emptied and refilled below; afterwards it holds the scan's
    // lines.
    const std::vector<Line> drawn = gen->line_cache;
    gen->line_cache.clear();
    for (const auto& [alliance, one] : gen->all_alliance) gen->MakeAllianceBorder(alliance);
    ASSERT_EQ(gen->line_cache.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_EQ(gen->line_cache[i].pos, drawn[i].pos) << i;
      ASSERT_EQ(gen->line_cache[i].dir, drawn[i].dir) << i;
      ASSERT_EQ(gen->line_cache[i].AllianceId, drawn[i].AllianceId) << i;
    }
  }

  std::shared_ptr<Lua::State> env;
  Engine::Ref<Engine::GameObject> map, plane;
  Engine::Ref<AllianceTextureGenerate> gen;
};

TEST_F(AllianceTextureTest, OneFortClaimsItsBlockAndEncodesTheRim) {
  // The fort key is x * 10000 + y, so this one stands at (300, 200). Its block runs from 6 below
  // to 5 above on each axis, 294..305 by 194..205, which makes 12 * 12 = 144 tiles.
  Generate("['3000200'] = '100'", "['3000200'] = 'A'");
  EXPECT_EQ(gen->domain_cache.Count(), 144);
  EXPECT_TRUE(Owner(294, 194) && Owner(305, 205));
  EXPECT_FALSE(Owner(293, 200));
  EXPECT_FALSE(Owner(306, 200));
  // 4 * 12 - 4, as each corner belongs to two sides.
  EXPECT_EQ(gen->color_cache.Count(), 44) << "the rim";
  // Two predicates, asked once for each of the 144 tiles.
  EXPECT_EQ(env->DoString("return calls")[0].As<int>(), 288);

  // Covers the four corners and the four sides, plus one tile inside and one outside, which carry
  // no code.
  struct Case {
    int x, y, code;
  } cases[] = {{294, 194, 7},  {294, 200, 9},  {305, 205, 5},  {305, 194, 12}, {294, 205, 6},
               {305, 200, 8},  {300, 194, 10}, {300, 205, 11}, {300, 200, 0},  {293, 200, 0}};
  for (const Case& c : cases) EXPECT_EQ(Code(c.x, c.y), c.code) << c.x << "," << c.y;
  EXPECT_EQ(gen->tex2d->GetPixel32(294, 194) >> 24, 18u) << "0.07 in 8 bits";
  EXPECT_FLOAT_EQ(gen->pixel_cache.Find(int64_t{294} * 10000 + 194)->uvoffset, 7 * 0.01f);

  EXPECT_TRUE(plane->activeSelf());
  auto* r = plane->GetComponent<Engine::MeshRenderer>();
  EXPECT_EQ(r->sortingLayerName(), "MapTile");
  EXPECT_EQ(r->sortingOrder, 20);
  EXPECT_EQ(r->material()->GetTexture("_MaskTex"), gen->tex2d);
  EXPECT_EQ(gen->tex2d->width(), 1200);
  EXPECT_EQ(gen->tex2d->filterMode, Engine::FilterMode::Point);
}

TEST_F(AllianceTextureTest, EachDrawingIsUploadedOnce) {
  Generate("['3000200'] = '100'", "['3000200'] = 'A'");
  EXPECT_EQ(gen->tex2d->applyCount(), 1) << "the texels reach the GPU";
  // The second answer leaves out the first fort, so its rim has to be wiped in the same upload
  // that draws the new one.
  Generate("['1000100'] = '2'", "['1000100'] = 'B'");
  EXPECT_EQ(gen->tex2d->applyCount(), 2);
  EXPECT_EQ(Code(294, 194), 0) << "the upload carries the cleared texels too";
}

TEST_F(AllianceTextureTest, NaNCreationTimesReadAsZero) {
  // A NaN time compares false both ways, which breaks the sort's order; it counts as time 0.
  // B's fort (NaN, so 0) is older than A's (1) and C's (2): A and C claim first.
  Generate("['1000100'] = '1', ['1050100'] = 'NaN', ['1100100'] = '2'",
           "['1000100'] = 'A', ['1050100'] = 'B', ['1100100'] = 'C'");
  ASSERT_EQ(gen->posnum_allianceid_list.size(), 3u);
  EXPECT_EQ(gen->posnum_allianceid_list[0].posnum, "1100100");
  EXPECT_EQ(gen->posnum_allianceid_list[1].posnum, "1000100");
  EXPECT_EQ(gen->posnum_allianceid_list[2].posnum, "1050100");
  // In x the blocks are A 94..105, B 99..110 and C 104..115, so all three cover x = 104.
  EXPECT_EQ(*Owner(104, 100), "C") << "the latest fort claims the overlap";
  // Many NaNs among other times still give one order, whatever the answer's order.
  std::string createAt, pos;
  for (int i = 0; i < 40; ++i) {
    const std::string key = std::to_string((100 + 20 * i) * 10000 + 300);
    // Every third time is a NaN, 14 of the 40. Forts stand 20 apart and blocks are 12 wide, so
    // none overlap.
    createAt += "['" + key + "'] = '" + (i % 3 ? std::to_string(i) : std::string("nan")) + "', ";
    pos += "['" + key + "'] = 'A', ";
  }
  Generate(createAt, pos);
  for (size_t i = 1; i < gen->fort_list.size(); ++i) {
    // Maps the NaN text to 0 as the sort has to; stof would turn it into a NaN, and any >= with
    // that fails.
    auto time = [](const std::string& t) { return t == "nan" ? 0.f : std::stof(t); };
    EXPECT_GE(time(gen->fort_list[i - 1].ctime), time(gen->fort_list[i].ctime)) << i;
  }
}

// Hand-drawn: A's fort at (100, 100), created later, and B's at (110, 100), its block meeting
// A's over x 104..105. Tiles of B's block that A claimed first stay A's.
TEST_F(AllianceTextureTest, NeighboursOfTwoAlliancesAndForeignForts) {
  // The third fort, B's at (102, 100), is the oldest, so its own tile is already A's when its turn
  // comes.
  Generate("['1000100'] = '20', ['1100100'] = '10', ['1020100'] = '5'", "['1000100'] = 'A', ['1100100'] = 'B', ['1020100'] = 'B'");
  EXPECT_EQ(*Owner(105, 100), "A");
  EXPECT_EQ(*Owner(106, 100), "B");
  EXPECT_EQ(Code(105, 100), 8) << "A's side towards B is a border";
  EXPECT_EQ(Code(106, 100), 9) << "and B's towards A";
  EXPECT_EQ(*Owner(102, 100), "A") << "B's fort inside A's block claims nothing";
  // Two blocks of 144 less the overlap counted twice, 2 columns by 12 rows: 264 tiles.
  EXPECT_EQ(gen->domain_cache.Count(), 144 + 144 - 2 * 12);
  EXPECT_EQ(gen->posnum_allianceid_list.front().posnum, "1000100") << "latest first";
  ExpectTheLinesOfAScanPerAlliance();
}

// Over random territories (tiles at the map's edges included): the border pass gives the lines,
// in the same order, that a scan of the whole territory per alliance gives.
TEST_F(AllianceTextureTest, TheBorderPassMatchesAScanPerAllianceOnRandomTerritories) {
  // A fixed seed keeps a failing round repeatable.
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> alliances(1, 6), blocks(1, 12), corner(-3, 1195), side(1, 9);
  for (int round = 0; round < 40; ++round) {
    // Fills the caches by hand, so neither forts nor the Lua predicates take part.
    gen->domain_cache.Clear();
    gen->all_alliance.Clear();
    const int n = alliances(rng);
    for (int a = 0; a < n; ++a) gen->all_alliance["A" + std::to_string(a)] = 1;
    for (int b = blocks(rng); b > 0; --b) {
      const std::string owner = "A" + std::to_string(std::uniform_int_distribution<int>(0, n - 1)(rng));
      // The remainder and the clamp put corners in 0..39 (1195 gives 35, -3 gives 0), so blocks
      // crowd together and can touch, overlap or lie on the map's low edges.
      const int x0 = std::max(0, corner(rng) % 40), y0 = std::max(0, corner(rng) % 40), w = side(rng), h = side(rng);
      for (int x = x0; x < std::min(x0 + w, 1200); ++x)
        for (int y = y0; y < std::min(y0 + h, 1200); ++y) {
          const int64_t key = int64_t{x} * 10000 + y;
          // The first block to take a tile keeps it, as with forts. An alliance can end up with no
          // tiles at all.
          if (!gen->domain_cache.Contains(key)) gen->domain_cache[key] = owner;
        }
    }
    gen->MakeAllianceBorders();
    SCOPED_TRACE("round " + std::to_string(round));
    // A fatal failure inside the helper only returns from the helper; this wrapper stops the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(ExpectTheLinesOfAScanPerAlliance());
  }
}

TEST_F(AllianceTextureTest, SameAllianceFortsUniteAndEnclavesGetBorders) {
  Generate("['1000100'] = '2', ['1030100'] = '1'", "['1000100'] = 'A', ['1030100'] = 'A'");
  // The blocks 94..105 and 97..108 share their rows and unite to 94..108, 15 columns of 12.
  EXPECT_EQ(gen->domain_cache.Count(), 12 * 15);
  EXPECT_EQ(Code(105, 100), 0) << "inside the union";
  EXPECT_EQ(Code(108, 100), 8);
  // An enclave: C's fort in the middle of nothing claimed, ringed by nobody, is one more block.
  Generate("['5000500'] = '3', ['5000520'] = '4'", "['5000500'] = 'C', ['5000520'] = 'D'");
  EXPECT_EQ(Code(105, 100), 0) << "the last answer's borders are cleared";
  EXPECT_EQ(Code(108, 100), 0);
  EXPECT_EQ(Code(494, 494), 7);
  EXPECT_EQ(Code(505, 505), 5);
}

TEST_F(AllianceTextureTest, RepeatsAndLeftOvers) {
  // B has a position entry but no creation time.
  Generate("['3000200'] = '1'", "['3000200'] = 'A', ['4000400'] = 'B'");
  auto first = gen->tex2d->GetRawTextureData();
  EXPECT_TRUE(gen->all_alliance.Contains("B")) << "in the set";
  EXPECT_EQ(gen->domain_cache.Count(), 144) << "but B claims nothing";
  Generate("['3000200'] = '1'", "['3000200'] = 'A', ['4000400'] = 'B'");
  EXPECT_EQ(gen->tex2d->GetRawTextureData(), first) << "the same codes again";
}

TEST_F(AllianceTextureTest, KeysOffTheMapAndBadAnswersAreRefused) {
  // A fort at the map's corner: only the on-map part of its block; forts off the map: nothing.
  Generate("['0'] = '3', ['99999999'] = '2', ['-50005'] = '1'", "['0'] = 'A', ['99999999'] = 'B', ['-50005'] = 'C'");
  // The block of (0, 0) would span -6..5; only 0..5 is on the map, 6 * 6 tiles.
  EXPECT_EQ(gen->domain_cache.Count(), 36);
  // The same code as a low corner in open land, so the map's edge counts as a border.
  EXPECT_EQ(Code(0, 0), 7);
  EXPECT_EQ(Code(5, 5), 5);
  EXPECT_THROW(Generate("['12x'] = '1'", "['12x'] = 'A'"), std::exception);
  auto noPos = env->DoString("return { CreateAt = {} }");
  EXPECT_THROW(gen->GenerateAllianceLine(noPos[0].As<Lua::Table>()), std::exception);
  // The new predicates take effect on the next answer through package.loaded, which require looks
  // at before package.preload.
  env->DoString("package.loaded['Map/Utils/MapUtilChikd'] = { IsInBlackZone = function() end, IsOutBorder = function() return true end }");
  EXPECT_THROW(Generate("['3000200'] = '1'", "['3000200'] = 'A'"), std::exception) << "a predicate without a value";
  Engine::Object::DestroyImmediate(plane);
  // Forgetting the swapped module brings the preloaded one back, so the next throw is down to the
  // missing plane and not to the predicate.
  env->DoString("package.loaded['Map/Utils/MapUtilChikd'] = nil");
  EXPECT_THROW(Generate("['3000200'] = '1'", "['3000200'] = 'A'"), std::runtime_error) << "no UVPlane";
}

TEST_F(AllianceTextureTest, CompareDirsAndTheCodeTable) {
  using A = AllianceTextureGenerate;
  // Order does not matter, but the number of sides does.
  EXPECT_TRUE(A::CompareDirs({1, 2}, {2, 1}));
  EXPECT_FALSE(A::CompareDirs({1, 2}, {1}));
  EXPECT_TRUE(A::CompareDirs({}, {}));
  EXPECT_FALSE(A::CompareDirs({3}, {}));
  // The code that the low corner (294, 194) shows in the single fort test.
  EXPECT_EQ(A::SideCode({3, 1}), 7);
  EXPECT_EQ(A::SideCode({4, 2, 1}), 29);
  EXPECT_EQ(A::SideCode({1, 2, 3, 4}), 0);
}

TEST_F(AllianceTextureTest, LuaSurface) {
  Lua::RegisterEngineLua();
  RegisterCityLua();
  env->Global("gen", gen.Get());
  // Keys and times are numbers here rather than text, and the sides reach CompareDirs as Lua
  // tables.
  auto r = env->DoString(R"lua(
    gen:GenerateAllianceLine({ CreateAt = { [3000200] = 1 }, Pos = { [3000200] = 'A' } })
    return Halvorn.City.AllianceTextureGenerate.CompareDirs({1, 2}, {2, 1}), gen.obj == nil, gen.tex2d ~= nil
  )lua");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_EQ(Code(294, 194), 7) << "numeric keys read as their text";
}

}  // namespace
}  // namespace Halvorn::City
