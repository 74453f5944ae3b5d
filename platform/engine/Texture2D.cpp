/*
 * Keeps a texture's pixels in CPU memory and moves them between float colours, packed integers,
 * PNG bytes and the screen image. The accessors share one layout: four channels per pixel, rows
 * from the bottom up. For RGBA64 a 16-bit buffer runs beside the 8-bit one and both pixel writers
 * update both, so code that reads only the 8-bit buffer, such as the PNG encoder, works for either
 * format.
 */
#include "platform/engine/Texture2D.h"

#include "platform/engine/Application.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace Engine {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : format_(format), mipChain_(mipChain) {
  width_ = std::clamp(width, 0, kMaxSize);
  height_ = std::clamp(height, 0, kMaxSize);
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  // The 16-bit buffer has a size only for RGBA64, so each access to it must first check the
  // format.
  if (format_ == TextureFormat::RGBA64) wide_.assign(pixels_.size(), 0);
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear;
  // Index of the pixel's red channel: in a texture 10 wide, (3, 2) gives (2 * 10 + 3) * 4 = 92.
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
  if (format_ == TextureFormat::RGBA64)
    return {wide_[i] / 65535.f, wide_[i + 1] / 65535.f, wide_[i + 2] / 65535.f, wide_[i + 3] / 65535.f};
  return {pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f, pixels_[i + 3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
  const float channels[] = {c.r, c.g, c.b, c.a};
  for (int k = 0; k < 4; ++k) {
    const float v = std::clamp(channels[k], 0.f, 1.f);
    // Rounds to the nearest step: 0.5 becomes 128 here and 32768 in the 16-bit buffer.
    pixels_[i + k] = static_cast<uint8_t>(std::lround(v * 255.f));
    if (format_ == TextureFormat::RGBA64) wide_[i + k] = static_cast<uint16_t>(std::lround(v * 65535.f));
  }
}

uint32_t Texture2D::GetPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  // Red goes into the top byte, so opaque red is 0xff0000ff.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void Texture2D::SetPixel32(int x, int y, uint32_t rgba) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = static_cast<uint8_t>(rgba >> 24);
  p[1] = static_cast<uint8_t>(rgba >> 16);
  p[2] = static_cast<uint8_t>(rgba >> 8);
  p[3] = static_cast<uint8_t>(rgba);
  // Multiplying by 257 repeats the byte in both halves, which maps 0..255 exactly onto 0..65535:
  // 255 * 257 = 65535.
  if (format_ == TextureFormat::RGBA64)
    for (int k = 0; k < 4; ++k) wide_[(static_cast<size_t>(y) * width_ + x) * 4 + k] = static_cast<uint16_t>(p[k] * 257);
}

bool Texture2D::LoadImage(std::string_view png, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = std::string("not a PNG image: ") + image.message;
    return false;
  }
  // Both limits matter: 16384x4096 is exactly kMaxPixels and passes, while 16384x16384 passes the
  // side check but not this one.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSize || image.height > kMaxSize ||
      int64_t{image.width} * image.height > kMaxPixels) {
    error = "PNG image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " is too large or empty";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // Decodes into a separate buffer, so a failure halfway leaves the texture's own pixels
  // untouched.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  // A negative stride writes the image's top row last: our rows run bottom up.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), -stride, nullptr)) {
    error = std::string("damaged PNG image: ") + image.message;
    png_image_free(&image);
    return false;
  }
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  pixels_ = std::move(pixels);
  // The decoded data is 8-bit, so a former RGBA64 texture changes format and drops its 16-bit
  // buffer together.
  format_ = TextureFormat::RGBA32;
  wide_.clear();
  return true;
}

std::string Texture2D::EncodeToPNG() const {
  if (width_ == 0 || height_ == 0) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  png_alloc_size_t size = 0;
  // The first pass has no output buffer and only measures; the second writes into a string of that
  // size.
  if (!png_image_write_get_memory_size(image, size, 0, pixels_.data(), stride, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

void Texture2D::ReadPixels(float x, float y, float w, float h, int destX, int destY, bool) {
  // Casting drops fractions toward zero, so x = 10.9 starts at column 10.
  const int sx = static_cast<int>(x), sy = static_cast<int>(y);
  const int sw = static_cast<int>(w), sh = static_cast<int>(h);
  for (int j = 0; j < sh; ++j)
    for (int i = 0; i < sw; ++i) {
      const int px = sx + i, py = sy + j;
      if (px < 0 || py < 0 || px >= Screen::width || py >= Screen::height) continue;
      const int dx = destX + i, dy = destY + j;
      if (dx < 0 || dy < 0 || dx >= width() || dy >= height()) continue;
      // A screen image smaller than the Screen size yields 0, transparent black, for the pixels it
      // lacks.
      const uint32_t rgba = ScreenImage ? ScreenImage->GetPixel32(px, py) : 0x000000ffu;
      SetPixel32(dx, dy, rgba);
    }
}

}  // namespace Engine
