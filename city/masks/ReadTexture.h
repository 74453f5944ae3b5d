#pragma once
// The world terrain texture: built once from the 600 x 600 grid of terrain-type bytes (row i,
// column j at i * 600 + j), each texel holding its type and the mask of neighbours of another type
// (rows off the grid count as different), and cached for the app's life. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Texture2D.h"

namespace Halvorn::City {

class ReadTexture {
 public:
  static constexpr int kSide = 600;
  static constexpr const char* kGridAsset = "zolvat_palimor_world/terrian/output";

  static inline std::shared_ptr<Engine::Texture2D> texture;
  // Neighbour mask -> tile code, for Lua; nothing here reads it.
  static std::map<int32_t, float>& dic();

  // texture, built from the grid asset first when there is none.
  static std::shared_ptr<Engine::Texture2D> Texture();
  // Throws std::runtime_error for a missing asset or one shorter than 600 x 600 bytes.
  static std::shared_ptr<Engine::Texture2D> CreateTexture(const std::string& path);
  // The texture from the grid bytes themselves (at least 600 x 600).
  static std::shared_ptr<Engine::Texture2D> FromGrid(const std::string& bytes);
  // The 8-bit neighbour mask of the tile at (row i, column j), corner bits dropped beside a
  // differing edge neighbour.
  static int NeighbourMask(const std::string& bytes, int i, int j);
};

}  // namespace Halvorn::City
