#include "platform/render/Blitter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Engine {

namespace {

std::map<std::string, Blitter::ShaderFunction>& Shaders() {
  static std::map<std::string, Blitter::ShaderFunction> shaders = {
      {"Hidden/Copy", [](const RenderTexture& s, RenderTexture& d, const Material&) { Blitter::Copy(s, d); }},
      {"Hidden/Clear", [](const RenderTexture&, RenderTexture& d, const Material& m) { d.Clear(m.GetColor("_Color")); }},
      {"Hidden/BoxBlur",
       [](const RenderTexture& s, RenderTexture& d, const Material& m) { Blitter::BoxBlur(s, d, m.GetFloat("_BlurRadius")); }},
  };
  return shaders;
}

// One direction of the box: `step` is 1 along rows, the width along columns.
void BlurLine(const Color* in, Color* out, int count, int stride, const std::vector<float>& weights) {
  const int reach = static_cast<int>(weights.size()) - 1;
  for (int i = 0; i < count; ++i) {
    Color sum = in[static_cast<size_t>(i) * stride] * weights[0];
    for (int k = 1; k <= reach; ++k) {
      const int lo = std::max(i - k, 0), hi = std::min(i + k, count - 1);
      sum = sum + (in[static_cast<size_t>(lo) * stride] + in[static_cast<size_t>(hi) * stride]) * weights[k];
    }
    out[static_cast<size_t>(i) * stride] = sum;
  }
}

}  // namespace

void Blitter::Register(const std::string& shaderName, ShaderFunction fn) { Shaders()[shaderName] = std::move(fn); }

bool Blitter::Has(const std::string& shaderName) { return Shaders().count(shaderName) > 0; }

void Blitter::Blit(const RenderTexture& source, RenderTexture& dest, const Material* material) {
  if (material) {
    auto it = Shaders().find(material->shaderName());
    if (it != Shaders().end()) {
      if (&source == &dest) {
        // A shader reads its source while writing: draw from a snapshot.
        RenderTexture copy(source.width(), source.height(), 0, source.format());
        copy.mutablePixels() = source.pixels();
        it->second(copy, dest, *material);
      } else {
        it->second(source, dest, *material);
      }
      return;
    }
  }
  if (&source != &dest) Copy(source, dest);
}

void Blitter::Copy(const RenderTexture& source, RenderTexture& dest) {
  const int w = dest.width(), h = dest.height();
  auto& out = dest.mutablePixels();
  if (w == source.width() && h == source.height()) {
    const auto& in = source.pixels();
    for (size_t i = 0; i < out.size(); ++i) out[i] = dest.Store(in[i]);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * w + x] = dest.Store(source.Sample((x + 0.5f) / w, (y + 0.5f) / h));
}

void Blitter::BoxBlur(const RenderTexture& source, RenderTexture& dest, float radius) {
  radius = std::isfinite(radius) ? std::clamp(std::fabs(radius), 0.f, 256.f) : 0.f;
  const int whole = static_cast<int>(std::floor(radius));
  const float part = radius - whole;
  std::vector<float> weights(whole + (part > 0.f ? 2 : 1), 1.f);
  if (part > 0.f) weights.back() = part;
  float total = weights[0];
  for (size_t k = 1; k < weights.size(); ++k) total += 2.f * weights[k];
  for (float& wgt : weights) wgt /= total;

  const int w = source.width(), h = source.height();
  std::vector<Color> rows(static_cast<size_t>(w) * h), cols(rows.size());
  const Color* in = source.pixels().data();
  for (int y = 0; y < h; ++y) BlurLine(in + static_cast<size_t>(y) * w, rows.data() + static_cast<size_t>(y) * w, w, 1, weights);
  for (int x = 0; x < w; ++x) BlurLine(rows.data() + x, cols.data() + x, h, w, weights);
  if (dest.width() == w && dest.height() == h) {
    auto& out = dest.mutablePixels();
    for (size_t i = 0; i < out.size(); ++i) out[i] = dest.Store(cols[i]);
    return;
  }
  RenderTexture blurred(w, h, 0, RenderTextureFormat::Default);
  blurred.mutablePixels() = std::move(cols);
  blurred.filterMode = source.filterMode;
  Copy(blurred, dest);
}

}  // namespace Engine
