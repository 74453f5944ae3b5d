// The sample world's terrain grid: its size and layout, the byte order the terrain texture reads.
#include <gtest/gtest.h>

#include <set>

#include "tools/terrain-gen/TerrainGrid.h"

namespace Halvorn::TerrainGen {
namespace {

TEST(TerrainGridTest, AnIslandOfFourTypesRowByRow) {
  const std::string grid = TerrainGrid::Make();
  ASSERT_EQ(grid.size(), 600u * 600u);
  EXPECT_EQ(grid, TerrainGrid::Make()) << "the same bytes every time";
  struct Tile {
    int row, column;
    uint8_t type;
  };
  for (const Tile& t : {Tile{300, 300, TerrainGrid::kCentre}, Tile{300, 261, TerrainGrid::kCentre},
                        Tile{300, 260, TerrainGrid::kLand},  // 40 out: no longer the centre
                        Tile{300, 180, TerrainGrid::kLand}, Tile{300, 179, TerrainGrid::kHighland},
                        Tile{300, 151, TerrainGrid::kHighland}, Tile{300, 150, TerrainGrid::kLand},
                        Tile{300, 20, TerrainGrid::kLand}, Tile{300, 19, TerrainGrid::kSea},
                        Tile{299, 20, TerrainGrid::kSea},  // just beyond 280
                        Tile{150, 64, TerrainGrid::kLand}, Tile{150, 63, TerrainGrid::kSea},
                        Tile{0, 0, TerrainGrid::kSea}, Tile{599, 599, TerrainGrid::kSea}}) {
    EXPECT_EQ(TerrainGrid::TypeAt(t.row, t.column), t.type) << t.row << "," << t.column;
    EXPECT_EQ(static_cast<uint8_t>(grid[t.row * 600 + t.column]), t.type) << "row-major";
  }
  // Rows and columns alike: the island is round, not stretched.
  EXPECT_EQ(TerrainGrid::TypeAt(64, 150), TerrainGrid::kLand);
  EXPECT_EQ(TerrainGrid::TypeAt(63, 150), TerrainGrid::kSea);
  const std::set<char> types(grid.begin(), grid.end());
  EXPECT_EQ(types.size(), 4u);
  for (char c : types) EXPECT_LT(static_cast<uint8_t>(c), 64) << "terrain types run 0 to 63";
}

}  // namespace
}  // namespace Halvorn::TerrainGen
