/*
 * Makes a viewable image in two passes over the source texels. The first pass finds the box of
 * coloured texels and the peak of each channel; the second divides by those peaks and writes each
 * texel as a square block. A single texel reader hides whether the source is a 2D or a render
 * texture, and both passes must read the same unchanged image for the peaks to hold.
 */
#include "city/masks/MaskPreview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/render/RenderTexture.h"

namespace Halvorn::City {

std::shared_ptr<Engine::Texture2D> MaskPreview::Build(const Engine::Texture& texture) {
  std::function<Engine::Color(int, int)> texel;
  if (auto* t2 = dynamic_cast<const Engine::Texture2D*>(&texture))
    texel = [t2](int x, int y) { return t2->GetPixel(x, y); };
  else if (auto* rt = dynamic_cast<const Engine::RenderTexture*>(&texture))
    texel = [rt](int x, int y) { return rt->GetPixel(x, y); };
  const int w = texture.width(), h = texture.height();
  // An unsupported texture kind leaves texel empty, and calling an empty std::function would
  // throw.
  if (!texel || w <= 0 || h <= 0) return nullptr;

  // What the image holds: the box of texels with any colour, and each channel's largest value.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  std::array<float, 3> top{0.f, 0.f, 0.f};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Engine::Color c = texel(x, y);
      const std::array<float, 3> rgb{c.r, c.g, c.b};
      bool any = false;
      for (int k = 0; k < 3; ++k) {
        // NaN and infinity count as 0, since one such value would otherwise spoil the peak of the
        // whole channel.
        const float v = std::isfinite(rgb[k]) ? rgb[k] : 0.f;
        top[k] = std::max(top[k], v);
        any = any || v > 0.f;
      }
      // Alpha has no say here: a texel with alpha alone counts as empty and does not widen the
      // box.
      if (!any) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (x1 < 0) x0 = y0 = 0, x1 = w - 1, y1 = h - 1;  // nothing in it: the whole (black) image
  x0 = std::max(0, x0 - kMargin), y0 = std::max(0, y0 - kMargin);
  x1 = std::min(w - 1, x1 + kMargin), y1 = std::min(h - 1, y1 + kMargin);
  const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
  const int longSide = std::max(cw, ch);
  // Integer division, then limits: a long side of 100 gives 20, cut to 12; one of 3000 gives 0,
  // raised to 1.
  int scale = std::clamp(kLongSide / longSide, 1, kMaxScale);
  // A long side of 1000 gives scale 2 and is raised to 3, as 3000 is within 8192. At 3000 the
  // scale stays 1, because 9000 is not.
  if (scale < kMinScale && longSide * kMinScale <= 4 * kLongSide) scale = kMinScale;

  auto out = std::make_shared<Engine::Texture2D>(cw * scale, ch * scale);
  out->name = texture.name + " preview";
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      const Engine::Color c = texel(x0 + x, y0 + y);
      const std::array<float, 3> rgb{c.r, c.g, c.b};
      uint32_t rgba = 0xffu;
      for (int k = 0; k < 3; ++k) {
        // The test on top avoids 0 / 0 in an unused channel. With a peak of 0.31, a value of 0.155
        // becomes 0.5 and is stored as 128.
        const float v = std::isfinite(rgb[k]) && top[k] > 0.f ? std::clamp(rgb[k] / top[k], 0.f, 1.f) : 0.f;
        // Red, green and blue go to shifts 24, 16 and 8, above the opaque alpha in the low byte.
        rgba |= static_cast<uint32_t>(std::lround(v * 255.f)) << (24 - 8 * k);
      }
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) out->SetPixel32(x * scale + dx, y * scale + dy, rgba);
    }
  out->Apply();
  return out;
}

}  // namespace Halvorn::City
