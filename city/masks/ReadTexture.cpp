/*
 * Turns a grid of terrain bytes into a texture that carries, per tile, the type and which
 * neighbours differ. Texture is the cached way in and calls CreateTexture, which loads the asset
 * and passes its bytes to FromGrid; that asks NeighbourMask about each tile. The only state kept
 * between calls is the cached texture and the dic table.
 */
#include "city/masks/ReadTexture.h"

#include <stdexcept>

#include "platform/engine/TextAsset.h"
#include "resources/ResMgr.h"

namespace Halvorn::City {

namespace {

// Bit b: neighbour (row offset, column offset).
constexpr int kOffsets[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {0, -1}, {-1, -1}};
// (edge bit, corners cleared when it is set), in this order.
constexpr int kCornerDrops[4][2] = {{64, 160}, {8, 33}, {16, 132}, {2, 5}};

}  // namespace

std::map<int32_t, float>& ReadTexture::dic() {
  // Built on the first call and returned by reference, so a caller's changes last for the rest of
  // the process.
  static std::map<int32_t, float> table = {
      {0, 0},    {244, 12}, {148, 10}, {151, 7},  {150, 7},  {252, 22}, {180, 41}, {224, 8},  {7, 9},    {4, 2},
      {22, 7},   {104, 5},  {32, 0},   {1, 1},    {15, 6},   {192, 8},  {105, 5},  {40, 11},  {11, 6},   {208, 12},
      {128, 3},  {20, 10},  {41, 11},  {3, 9},    {240, 12}, {9, 11},   {212, 12}, {43, 6},   {144, 10}, {96, 8},
      {232, 5},  {6, 9},    {47, 6},   {246, 28}, {23, 7},   {228, 47}, {233, 5},  {129, 32}, {215, 28}, {135, 45},
      {2, 9},    {33, 58},  {107, 29}, {36, 33},  {149, 40}, {159, 31}, {214, 28}, {132, 56}, {16, 10},  {5, 57},
      {31, 31},  {176, 41}, {225, 46}, {235, 29}, {35, 44},  {111, 29}, {21, 29},  {248, 30}, {160, 59}, {8, 11},
      {39, 44},  {134, 45}, {249, 30}, {169, 42}, {45, 43},  {63, 31}};
  return table;
}

// Sets bit b when the neighbour at kOffsets[b] has another type, so 0 means that all eight match.
// The caller must pass i and j inside the grid, as the tile's own byte is read without a check.
int ReadTexture::NeighbourMask(const std::string& bytes, int i, int j) {
  const auto t = static_cast<uint8_t>(bytes[static_cast<size_t>(i) * kSide + j]);
  const int64_t count = static_cast<int64_t>(bytes.size());
  int m = 0;
  for (int b = 0; b < 8; ++b) {
    // The sum is a flat byte index. For tile (0, 0), bit 4 looks one row back and gives -600,
    // which is below 0 and therefore sets the bit.
    const int64_t n = int64_t{i + kOffsets[b][0]} * kSide + (j + kOffsets[b][1]);
    if (n < 0 || n >= count || static_cast<uint8_t>(bytes[static_cast<size_t>(n)]) != t) m |= 1 << b;
  }
  if (m != 0)
    for (const auto& rule : kCornerDrops)
      if ((m & rule[0]) == rule[0]) m &= ~rule[1];
  return m;
}

std::shared_ptr<Engine::Texture2D> ReadTexture::FromGrid(const std::string& bytes) {
  // Checked once up front, because the loops below index the bytes directly. Extra bytes are
  // accepted and make no texels of their own.
  if (bytes.size() < static_cast<size_t>(kSide) * kSide)
    throw std::runtime_error("terrain grid of " + std::to_string(bytes.size()) + " bytes, fewer than 600 x 600");
  auto tex = std::make_shared<Engine::Texture2D>(kSide, kSide, Engine::TextureFormat::RGBA64, false);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const int t = static_cast<uint8_t>(bytes[static_cast<size_t>(i) * kSide + j]);
      const int m = NeighbourMask(bytes, i, j);
      // Column j is the texel's x and row i its y. Blue and alpha carry the high and low four bits
      // of the mask in sixteenths: type 21 with mask 80 gives red 0.333, green 0.314, blue 5 / 16
      // = 0.3125 and alpha 0.
      tex->SetPixel(j, i, {t / 63.f, m / 255.f, (m >> 4) * 0.0625f, (m & 15) * 0.0625f});
    }
  tex->Apply();
  return tex;
}

// Builds a new texture on each call and leaves the cache alone.
std::shared_ptr<Engine::Texture2D> ReadTexture::CreateTexture(const std::string& path) {
  auto asset = ResMgr::Instance().GetTextAsset(path);
  if (!asset) throw std::runtime_error("terrain grid \"" + path + "\" not found");
  auto tex = FromGrid(asset->bytes());
  tex->name = path;
  return tex;
}

std::shared_ptr<Engine::Texture2D> ReadTexture::Texture() {
  // If building throws, the cache stays empty and the next call tries again.
  if (!texture) texture = CreateTexture(kGridAsset);
  return texture;
}

}  // namespace Halvorn::City
