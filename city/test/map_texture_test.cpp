// The world terrain texture's neighbour marks, the palette helper's bindings and the mini-map
// coordinates.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <stdexcept>
#include <string>

#include "city/masks/MapTextureHelper.h"
#include "city/masks/ReadTexture.h"
#include "city/masks/SmallMapCoord.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RawImage.h"
#include "platform/engine/Image.h"

namespace Halvorn::City {
namespace {

// Side of the square grid. The cases below use 599 as the last row and column.
constexpr int N = ReadTexture::kSide;

// One byte per cell, row after row, filled with a single type so that a test only has to place the
// cells that differ.
std::string Grid(uint8_t type = 5) { return std::string(static_cast<size_t>(N) * N, static_cast<char>(type)); }
// i is the row and j the column, with cell (i, j) at i * N + j. Nothing checks the range.
void Put(std::string& g, int i, int j, uint8_t t) { g[static_cast<size_t>(i) * N + j] = static_cast<char>(t); }

// The bits seen here are 16 for the row before, 8 for the row after, 64 for the left and 2 for the
// right. A neighbour outside the grid counts as different. Only the very first cell lacks a left
// neighbour (64 + 16 = 80) and only the very last a right one (8 + 2 = 10); (0, 599) and (599, 0)
// find theirs in the adjoining row.
TEST(ReadTextureTest, OneTypeMarksOnlyTheMissingRows) {
  const std::string g = Grid();
  struct Case {
    int i, j, m;
  } cases[] = {{300, 300, 0}, {0, 300, 16}, {599, 300, 8}, {0, 0, 80}, {599, 599, 10}, {0, 599, 16}, {599, 0, 8}};
  for (const Case& c : cases) EXPECT_EQ(ReadTexture::NeighbourMask(g, c.i, c.j), c.m) << c.i << "," << c.j;
}

TEST(ReadTextureTest, EdgeNeighboursDropTheirCorners) {
  std::string g = Grid();
  Put(g, 100, 99, 7);  // the left neighbour of (100, 100)
  EXPECT_EQ(ReadTexture::NeighbourMask(g, 100, 100), 64);
  Put(g, 101, 99, 7);  // a left corner too: dropped again
  EXPECT_EQ(ReadTexture::NeighbourMask(g, 100, 100), 64);
  // Both cells next to this corner, (99, 100) and (100, 101), still match, so no edge bit
  // suppresses it.
  Put(g, 99, 101, 7);  // a lone corner stays
  EXPECT_EQ(ReadTexture::NeighbourMask(g, 100, 100), 64 | 4);
  // The grid is linear: column 599's right neighbour is the next row's column 0.
  std::string w = Grid();
  Put(w, 201, 0, 9);
  EXPECT_EQ(ReadTexture::NeighbourMask(w, 200, 599), 2);
  // Cell (201, 0) holds 9 and the cell before it, (200, 599), holds 5, so the left bit is set.
  EXPECT_EQ(ReadTexture::NeighbourMask(w, 201, 0) & 64, 64) << "column 0's left is the row before's 599 (same type: no)";
}

// The row becomes y and the column x, which is why cell (10, 20) is read back at (20, 10). Red is
// the type over 63.
TEST(ReadTextureTest, TexelsHoldTypeAndMask) {
  std::string g = Grid(0);
  Put(g, 10, 20, 63);
  auto tex = ReadTexture::FromGrid(g);
  EXPECT_EQ(tex->format(), Engine::TextureFormat::RGBA64);
  EXPECT_EQ(tex->width(), N);
  EXPECT_FALSE(tex->mipChain());
  EXPECT_EQ(tex->applyCount(), 1);
  Engine::Color c = tex->GetPixel(20, 10);
  EXPECT_FLOAT_EQ(c.r, 1.f);
  // The mask is 2 + 8 + 16 + 64 = 90. Green carries it whole as 90 / 255, blue its high four bits
  // as 5 / 16 = 0.3125 and alpha its low four as 10 / 16 = 0.625. The tolerance is far finer than
  // a step of 1 / 255, so eight bits per channel would not pass.
  const int m = ReadTexture::NeighbourMask(g, 10, 20);
  EXPECT_EQ(m, 2 | 8 | 16 | 64) << "all eight differ: the edge rules drop every corner";
  EXPECT_NEAR(c.g, m / 255.f, 1e-4f);
  EXPECT_NEAR(c.b, (m >> 4) * 0.0625f, 1e-4f);
  EXPECT_NEAR(c.a, (m & 15) * 0.0625f, 1e-4f);
  // The cell to the right differs from its left neighbour alone, hence just the 64.
  Engine::Color neighbour = tex->GetPixel(21, 10);
  EXPECT_EQ(neighbour.r, 0.f);
  EXPECT_NEAR(neighbour.g, 64 / 255.f, 1e-4f);
  EXPECT_THROW(ReadTexture::FromGrid(std::string(100, '\0')), std::runtime_error);
}

// Converting there and back must return the starting point, for both the two- and three-component
// versions; z passes to the small map unchanged.
TEST(SmallMapCoordTest, BothWays) {
  Engine::Vector2 s = SmallMapCoord::ToSmallMap(Engine::Vector2{10.f, 20.f});
  EXPECT_FLOAT_EQ(s.x, 35.f);
  EXPECT_NEAR(s.y, -75.768f, 1e-4f);
  Engine::Vector2 back = SmallMapCoord::ToWorld(s);
  EXPECT_NEAR(back.x, 10.f, 1e-4f);
  EXPECT_NEAR(back.y, 20.f, 1e-4f);
  Engine::Vector3 s3 = SmallMapCoord::ToSmallMap(Engine::Vector3{-3.f, 7.f, 9.f});
  EXPECT_EQ(s3.z, 9.f);
  Engine::Vector3 w3 = SmallMapCoord::ToWorld(s3);
  EXPECT_NEAR(w3.x, -3.f, 1e-4f);
  EXPECT_NEAR(w3.y, 7.f, 1e-4f);
}

// ReadTexture::texture is static. Filling it from a made-up grid spares the helper from loading
// the grid resource, and clearing it keeps the texture out of other tests.
class MapTextureHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    ReadTexture::texture = ReadTexture::FromGrid(Grid());
  }
  void TearDown() override {
    ReadTexture::texture = nullptr;
    Engine::FrameDriver::Reset();
  }
};

TEST_F(MapTextureHelperTest, BindsTerrainAndPaletteToTheRenderersMaterial) {
  auto obj = Engine::GameObject::Create("Terrain");
  auto raw = obj->AddComponent<Engine::RawImage>();
  raw->material = std::make_shared<Engine::Material>("UI/Terrain");
  auto renderer = obj->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Map/Terrain");
  // Added last on purpose: the helper binds its textures while being added, as the checks follow
  // without a frame in between, so the components and their materials must already be there.
  auto helper = obj->AddComponent<MapTextureHelper>();
  // The raw image gets the terrain as its own texture even though its material is passed over.
  EXPECT_EQ(raw->texture, ReadTexture::texture);
  EXPECT_FALSE(raw->material->GetTexture("_MainTex")) << "the mesh renderer's material wins";
  EXPECT_EQ(renderer->material()->GetTexture("_MainTex"), ReadTexture::texture);
  EXPECT_EQ(renderer->material()->GetTexture("_ColorArray"), helper->texture);
  ASSERT_TRUE(helper->texture);
  EXPECT_EQ(helper->texture->width(), 64);
  // Pixels read as RGBA from the high byte down, so an untouched palette entry is white with zero
  // alpha.
  EXPECT_EQ(helper->texture->GetPixel32(63, 0), 0xFFFFFF00u);

  const int uploads = helper->texture->applyCount();
  helper->SetColor(3, Engine::Color::red);
  helper->SetColors({{4, Engine::Color::green}, {5, Engine::Color::blue}, {64, Engine::Color::red}});
  helper->SetColor(-1, Engine::Color::red);
  EXPECT_EQ(helper->texture->GetPixel32(3, 0), 0xFF0000FFu);
  EXPECT_EQ(helper->texture->GetPixel32(5, 0), 0x0000FFFFu);
  // One upload for the single colour and one for the whole batch. Index 64 in the batch is skipped
  // without spoiling its neighbours, and the call with -1 uploads nothing.
  EXPECT_EQ(helper->texture->applyCount(), uploads + 2);
}

// Goes through the combinations that include a UI image. A mesh renderer beats a raw image, which
// beats the UI image, and the losers' materials must stay untouched.
TEST_F(MapTextureHelperTest, TheUIImagesMaterialUnlessARawImageOrMeshRendererFollows) {
  struct Case {
    const char* name;
    bool image, raw, mesh;
    const char* winner;
  } cases[] = {
      {"image alone", true, false, false, "image"},
      {"image and raw image", true, true, false, "raw"},
      {"image and mesh renderer", true, false, true, "mesh"},
      {"all three", true, true, true, "mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = Engine::GameObject::Create("Mini map");
    // Keeps each material under the name used in the winner column, so one loop can check them
    // all.
    std::map<std::string, std::shared_ptr<Engine::Material>> materials;
    if (c.image) {
      auto image = obj->AddComponent<Engine::UI::Image>();
      image->SetMaterial(std::make_shared<Engine::Material>("UI/MiniMap"));
      materials["image"] = image->material();
    }
    if (c.raw) {
      auto raw = obj->AddComponent<Engine::RawImage>();
      raw->material = std::make_shared<Engine::Material>("UI/Terrain");
      materials["raw"] = raw->material;
    }
    if (c.mesh) {
      auto renderer = obj->AddComponent<Engine::MeshRenderer>();
      renderer->sharedMaterial = std::make_shared<Engine::Material>("Map/Terrain");
      // Fetched before the helper exists, so the check passes only if the helper binds to this
      // very object.
      materials["mesh"] = renderer->material();
    }
    auto helper = obj->AddComponent<MapTextureHelper>();
    for (const auto& [name, material] : materials) {
      const bool bound = name == c.winner;
      // Compares two truth values: the winner must have the texture and every other material must
      // lack it.
      EXPECT_EQ(material->GetTexture("_MainTex") == ReadTexture::texture, bound) << name;
      EXPECT_EQ(material->GetTexture("_ColorArray") == helper->texture, bound) << name;
    }
  }
}

TEST_F(MapTextureHelperTest, WithoutRenderersOnlyThePalette) {
  auto obj = Engine::GameObject::Create("Bare");
  auto helper = obj->AddComponent<MapTextureHelper>();
  EXPECT_TRUE(helper->texture);
  // With the static emptied, Texture() has to load the grid itself and throws. The static stays
  // null afterwards, so a failed load leaves nothing behind.
  ReadTexture::texture = nullptr;
  EXPECT_THROW(ReadTexture::Texture(), std::runtime_error) << "no grid resource";
  EXPECT_FALSE(ReadTexture::texture);
}

}  // namespace
}  // namespace Halvorn::City
