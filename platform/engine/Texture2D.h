#pragma once
// A 2D texture of RGBA pixels, 8 bits a channel (RGBA32) or 16 (RGBA64), stored row by row from
// the bottom up (the engine's texture coordinates: (0, 0) is the lower left pixel). Bundles
// decode packed PNG images into it (RGBA32).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"

namespace Engine {

enum class TextureFormat { RGBA32 = 4, RGBA64 = 57 };

class Texture2D : public Texture {
  HALVORN_ASSET_TYPE(Texture2D, Texture)

 public:
  // Largest side accepted from an image; larger images are refused before anything is allocated.
  static constexpr int kMaxSize = 16384;
  // Largest pixel count accepted from an image (256 MiB of pixels).
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  Texture2D() = default;
  // Transparent black; sides are clamped to 0..kMaxSize.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }
  // Any format, channels in 0..1 (rounded to the format's steps on write); clear outside.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Uploading is a no-op here: the CPU copy is the texture. Counted for tests.
  void Apply() { ++applied_; }
  int applyCount() const { return applied_; }

  // RGBA32: width * height * 4 bytes, bottom row first (RGBA64: its 8-bit reduction).
  const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
  // RGBA of one pixel as 0xRRGGBBAA; 0 outside the texture.
  uint32_t GetPixel32(int x, int y) const;
  void SetPixel32(int x, int y, uint32_t rgba);

  // Replaces size and pixels with a PNG image. On damaged or oversized data the texture is left
  // as it was and the answer is false with an error text.
  bool LoadImage(std::string_view png, std::string& error);
  // The pixels as a PNG image; empty for an empty texture.
  std::string EncodeToPNG() const;
  // Copies the screen's rectangle (screen pixels, origin lower left) to (destX, destY); pixels
  // off the screen or off this texture are left alone. The screen is what was drawn last
  // (ScreenImage); with nothing drawn it is opaque black.
  void ReadPixels(float x, float y, float w, float h, int destX, int destY, bool recalculateMipMaps = true);
  // The last drawn frame, as the headless renderer (or a test) leaves it; null: nothing drawn.
  static inline std::shared_ptr<Texture2D> ScreenImage;

 private:
  std::vector<uint8_t> pixels_;
  std::vector<uint16_t> wide_;  // RGBA64
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = false;
  int applied_ = 0;
};

}  // namespace Engine
