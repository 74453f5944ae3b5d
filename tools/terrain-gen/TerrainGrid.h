#pragma once
// The sample world's terrain grid, made at build time: 600 x 600 terrain types, one byte a tile,
// row by row (tile (row i, column j) at i * 600 + j), as the world terrain texture reads it.
// An island on the sea, by squared distance from the centre tile (300, 300): a centre plain within
// 40 tiles, a ring of highland between 120 and 150 tiles out, land up to 280, sea beyond.
// Deterministic: the same bytes every time.
#include <cstdint>
#include <string>

namespace Halvorn::TerrainGen {

class TerrainGrid {
 public:
  static constexpr int kSide = 600;
  static constexpr uint8_t kSea = 0;
  static constexpr uint8_t kCentre = 12;
  static constexpr uint8_t kLand = 20;
  static constexpr uint8_t kHighland = 40;

  static uint8_t TypeAt(int row, int column);
  // The whole grid, kSide * kSide bytes.
  static std::string Make();
};

}  // namespace Halvorn::TerrainGen
