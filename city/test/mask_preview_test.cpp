// Previews of the mask images: opaque, each channel stretched to 255, cropped to what the image
// holds and enlarged, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "city/masks/MaskPreview.h"
#include "platform/render/RenderTexture.h"

namespace Halvorn::City {
namespace {

uint32_t Red(uint32_t rgba) { return rgba >> 24; }
uint32_t Alpha(uint32_t rgba) { return rgba & 0xffu; }

TEST(MaskPreviewTest, AnAllianceMaskOfSmallCodesAndNoAlphaBecomesVisible) {
  Engine::Texture2D mask(1200, 1200);
  mask.SetPixel32(300, 200, 18u << 24);  // code 7: red 0.07, alpha 0
  mask.SetPixel32(310, 205, 79u << 24);  // code 31
  auto preview = MaskPreview::Build(mask);
  ASSERT_TRUE(preview);
  // The box 300..310 x 200..205 with a margin of 4: 19 x 14 texels, 12 pixels each.
  EXPECT_EQ(preview->width(), 19 * 12);
  EXPECT_EQ(preview->height(), 14 * 12);
  for (int y = 0; y < preview->height(); ++y)
    for (int x = 0; x < preview->width(); ++x) ASSERT_EQ(Alpha(preview->GetPixel32(x, y)), 255u) << x << "," << y;
  const int s = 12;
  EXPECT_EQ(Red(preview->GetPixel32((310 - 296) * s, (205 - 196) * s)), 255u) << "the largest code is white-hot";
  EXPECT_EQ(Red(preview->GetPixel32((310 - 296) * s + s - 1, (205 - 196) * s + s - 1)), 255u) << "a whole block";
  EXPECT_EQ(Red(preview->GetPixel32((300 - 296) * s, (200 - 196) * s)), 58u) << "18 / 79 of the way";
  EXPECT_EQ(Red(preview->GetPixel32(0, 0)), 0u);
}

TEST(MaskPreviewTest, EmptyAndRenderTextures) {
  Engine::Texture2D blank(8, 4);
  auto all = MaskPreview::Build(blank);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->width(), 8 * 12) << "nothing in it: the whole image, black";
  EXPECT_EQ(all->GetPixel32(5, 5), 0x000000ffu);
  Engine::RenderTexture rt(16, 16, 0);
  rt.SetPixel(3, 3, Engine::Color(0.f, 0.5f, 0.f, 0.f));
  auto fromRt = MaskPreview::Build(rt);
  ASSERT_TRUE(fromRt);
  EXPECT_EQ(fromRt->GetPixel32(3 * 12, 3 * 12), 0x00ff00ffu);
  EXPECT_FALSE(MaskPreview::Build(Engine::Texture2D(0, 0)));
}

// Over random images: every pixel opaque and equal to its texel with each channel stretched by
// that channel's largest value; the preview shows the box of texels holding anything, with the
// margin, at a whole number of pixels per texel.
TEST(MaskPreviewTest, RandomImagesShowEachTexelStretched) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> size(1, 90), byte(0, 255), coin(0, 9);
  for (int round = 0; round < 60; ++round) {
    const int w = size(rng), h = size(rng);
    Engine::Texture2D t(w, h);
    int top[3] = {0, 0, 0}, x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (coin(rng) != 0) continue;  // mostly empty, like the masks
        const int r = byte(rng), g = byte(rng), b = byte(rng);
        t.SetPixel32(x, y, uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(byte(rng)));
        top[0] = std::max(top[0], r), top[1] = std::max(top[1], g), top[2] = std::max(top[2], b);
        if (r + g + b == 0) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    if (x1 < 0) x0 = y0 = 0, x1 = w - 1, y1 = h - 1;
    x0 = std::max(0, x0 - MaskPreview::kMargin), y0 = std::max(0, y0 - MaskPreview::kMargin);
    x1 = std::min(w - 1, x1 + MaskPreview::kMargin), y1 = std::min(h - 1, y1 + MaskPreview::kMargin);
    auto p = MaskPreview::Build(t);
    ASSERT_TRUE(p);
    const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
    ASSERT_EQ(p->width() % cw, 0);
    const int scale = p->width() / cw;
    ASSERT_GE(scale, 1);
    ASSERT_EQ(p->height(), ch * scale);
    for (int y = 0; y < p->height(); y += 3)
      for (int x = 0; x < p->width(); x += 2) {
        const uint32_t px = p->GetPixel32(x, y), src = t.GetPixel32(x0 + x / scale, y0 + y / scale);
        ASSERT_EQ(Alpha(px), 255u);
        for (int k = 0; k < 3; ++k) {
          const int v = static_cast<int>((px >> (24 - 8 * k)) & 0xffu), s = static_cast<int>((src >> (24 - 8 * k)) & 0xffu);
          const int want = top[k] ? static_cast<int>(std::lround(255.0 * s / top[k])) : 0;
          ASSERT_NEAR(v, want, 1) << "channel " << k << " at " << x << "," << y;
        }
      }
  }
}

}  // namespace
}  // namespace Halvorn::City
