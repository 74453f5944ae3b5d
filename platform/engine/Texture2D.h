#pragma once
// A 2D texture of 8-bit RGBA pixels, stored row by row from the bottom up (the engine's texture
// coordinates: (0, 0) is the lower left pixel). Bundles decode packed PNG images into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Texture.h"

namespace Engine {

class Texture2D : public Texture {
  HALVORN_ASSET_TYPE(Texture2D, Texture)

 public:
  // Largest side accepted from an image; larger images are refused before anything is allocated.
  static constexpr int kMaxSize = 16384;
  // Largest pixel count accepted from an image (256 MiB of pixels).
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  Texture2D() = default;
  // Transparent black; sides are clamped to 0..kMaxSize.
  Texture2D(int width, int height);

  // width * height * 4 bytes, bottom row first.
  const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
  // RGBA of one pixel as 0xRRGGBBAA; 0 outside the texture.
  uint32_t GetPixel32(int x, int y) const;
  void SetPixel32(int x, int y, uint32_t rgba);

  // Replaces size and pixels with a PNG image. On damaged or oversized data the texture is left
  // as it was and the answer is false with an error text.
  bool LoadImage(std::string_view png, std::string& error);
  // The pixels as a PNG image; empty for an empty texture.
  std::string EncodeToPNG() const;

 private:
  std::vector<uint8_t> pixels_;
};

}  // namespace Engine
