/*
 * Keeps a render target's colour texels and its depth values in two row-major arrays, each filled
 * on first use and emptied by Release. SetPixel and Clear pass colours through Store, which clamps
 * and rounds them to the format, while writes through mutablePixels land as given. GetPixel and
 * GetDepth answer for an empty array as if it were cleared, without filling it. Sample builds on
 * GetPixel and leans on its edge clamping.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Texture2D.h"

namespace Engine {

namespace {
// Nearest of the 256 levels; NaN becomes 0. Branch-free: it runs once per channel per texel.
float Round8(float v) {
  const float c = std::min(std::max(v, 0.f), 1.f);
  // Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, stored
  // as 128/255.
  return static_cast<float>(static_cast<int>(c * 255.f + 0.5f)) * (1.f / 255.f);
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  // A side of at least 1 keeps width_ - 1 and height_ - 1 valid upper bounds for the clamps in the
  // readers.
  width_ = std::clamp(width, 1, kMaxSize);
  height_ = std::clamp(height, 1, kMaxSize);
}

std::vector<Color>& RenderTexture::Texels() const {
  if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width_) * height_, Color::clear);
  return pixels_;
}

bool RenderTexture::Create() {
  created_ = true;
  return true;
}

Color RenderTexture::Store(Color c) const {
  if (format_ == RenderTextureFormat::R8) return {Round8(c.r), 0.f, 0.f, 1.f};
  return {Round8(c.r), Round8(c.g), Round8(c.b), Round8(c.a)};
}

void RenderTexture::Release() {
  created_ = false;
  pixels_ = {};
  depthTexels_ = {};
}

std::vector<float>& RenderTexture::mutableDepth() {
  // Without depth bits the array stays empty, so callers must check before indexing into it.
  if (hasDepthBuffer() && depthTexels_.empty()) depthTexels_.assign(static_cast<size_t>(width_) * height_, 1.f);
  return depthTexels_;
}

float RenderTexture::GetDepth(int x, int y) const {
  if (depthTexels_.empty()) return 1.f;
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return depthTexels_[static_cast<size_t>(y) * width_ + x];
}

void RenderTexture::ClearDepth(float value) {
  if (!hasDepthBuffer()) return;
  created_ = true;
  auto& depth = mutableDepth();
  std::fill(depth.begin(), depth.end(), value);
}

Color RenderTexture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_.empty() ? Color::clear : pixels_[static_cast<size_t>(y) * width_ + x];
}

void RenderTexture::SetPixel(int x, int y, Color c) {
  // Tested before Texels(), so an ignored write neither fills the array nor marks the texture
  // created.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  created_ = true;
  Texels()[static_cast<size_t>(y) * width_ + x] = Store(c);
}

Color RenderTexture::Sample(float u, float v) const {
  // Clamped before any int conversion (reads clamp to the edge anyway); NaN reads as 0.
  const auto texel = [](float t, int size) { return std::isnan(t) ? 0.f : std::clamp(t * size - 0.5f, -1.f, float(size)); };
  const float fx = texel(u, width_), fy = texel(v, height_);
  if (filterMode == FilterMode::Point) return GetPixel(static_cast<int>(std::floor(fx + 0.5f)), static_cast<int>(std::floor(fy + 0.5f)));
  // floor, not a cast, because fx can be negative: -0.5 gives x0 = -1 and tx = 0.5, and both
  // neighbours then clamp to texel 0.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  Color bottom = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color top = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(bottom, top, ty);
}

void RenderTexture::Clear(Color c) {
  created_ = true;
  auto& texels = Texels();
  std::fill(texels.begin(), texels.end(), Store(c));
}

std::string RenderTexture::EncodeToPNG() const {
  Texture2D image(width_, height_);
  // Clamps again because texels written through mutablePixels may lie outside 0..1.
  auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Color c = GetPixel(x, y);
      image.SetPixel32(x, y, channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a));
    }
  return image.EncodeToPNG();
}

void RenderTexture::ReceiveFrame(int64_t frameIndex) {
  created_ = true;
  ++framesReceived_;
  lastFrame_ = frameIndex;
}

}  // namespace Engine
