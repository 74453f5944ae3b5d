/*
 * Sorts each tile into a type by integer squared distance from the centre, then packs the types
 * into one string.
 */
#include "tools/terrain-gen/TerrainGrid.h"

namespace Halvorn::TerrainGen {

uint8_t TerrainGrid::TypeAt(int row, int column) {
  const int dr = row - kSide / 2, dc = column - kSide / 2;
  const int d2 = dr * dr + dc * dc;
  if (d2 < 40 * 40) return kCentre;
  // Both bounds are exclusive: a d2 of exactly 14400 or 22500 falls through to land.
  if (d2 > 120 * 120 && d2 < 150 * 150) return kHighland;
  if (d2 <= 280 * 280) return kLand;
  return kSea;
}

std::string TerrainGrid::Make() {
  std::string grid(static_cast<size_t>(kSide) * kSide, '\0');
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) grid[static_cast<size_t>(i) * kSide + j] = static_cast<char>(TypeAt(i, j));
  return grid;
}

}  // namespace Halvorn::TerrainGen
