/*
 * Draws one whole image into another on the CPU, through a table from shader names to functions.
 * Blit is the way in: it looks up the material's shader, keeps source and dest apart, and falls
 * back to Copy. The built-in entries call back into Copy and BoxBlur, and BoxBlur ends in Copy
 * when the sizes differ. The table and the blur's row buffer outlive the calls and are shared by
 * them.
 */
#include "platform/render/Blitter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Engine {

namespace {

std::map<std::string, Blitter::ShaderFunction>& Shaders() {
  // Built on first use, so a Register call made during static initialisation elsewhere still finds
  // the built-in entries.
  static std::map<std::string, Blitter::ShaderFunction> shaders = {
      {"Hidden/Copy", [](const RenderTexture& s, RenderTexture& d, const Material&) { Blitter::Copy(s, d); }},
      {"Hidden/Clear", [](const RenderTexture&, RenderTexture& d, const Material& m) { d.Clear(m.GetColor("_Color")); }},
      {"Hidden/BoxBlur",
       [](const RenderTexture& s, RenderTexture& d, const Material& m) { Blitter::BoxBlur(s, d, m.GetFloat("_BlurRadius")); }},
  };
  return shaders;
}

// Along one row: each texel the weighted taps around it, clamped at the ends.
void BlurRow(const Color* in, Color* out, int count, const std::vector<float>& weights) {
  const int reach = static_cast<int>(weights.size()) - 1;
  for (int i = 0; i < count; ++i) {
    Color sum = in[i] * weights[0];
    // Near an end the border texel counts several times, which keeps the weights' sum at 1: with i
    // 0 and k 2, the taps are in[0] and in[2]. in and out must not overlap, as later texels still
    // read earlier ones.
    for (int k = 1; k <= reach; ++k) sum = sum + (in[std::max(i - k, 0)] + in[std::min(i + k, count - 1)]) * weights[k];
    out[i] = sum;
  }
}

}  // namespace

// A name already present is replaced, built-in ones included.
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
  // At equal sizes the texel centres coincide, so no sampling is needed.
  if (w == source.width() && h == source.height()) {
    const auto& in = source.pixels();
    // Same format: the texels are already stored as dest would store them.
    if (source.format() == dest.format())
      std::copy(in.begin(), in.end(), out.begin());
    else
      for (size_t i = 0; i < out.size(); ++i) out[i] = dest.Store(in[i]);
    return;
  }
  // The half steps to the texel centre: in a dest 2 wide, x 0 and 1 sample at 0.25 and 0.75.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * w + x] = dest.Store(source.Sample((x + 0.5f) / w, (y + 0.5f) / h));
}

void Blitter::BoxBlur(const RenderTexture& source, RenderTexture& dest, float radius) {
  // NaN and infinity become 0 before the cast to int, and a negative radius acts as its positive.
  radius = std::isfinite(radius) ? std::clamp(std::fabs(radius), 0.f, 256.f) : 0.f;
  const int whole = static_cast<int>(std::floor(radius));
  const float part = radius - whole;
  // Radius 1.5 gives weights 1, 1, 0.5 and a total of 1 + 2 + 1 = 4, so 0.25, 0.25, 0.125 after
  // division. Radius 0 leaves the single weight 1.
  std::vector<float> weights(whole + (part > 0.f ? 2 : 1), 1.f);
  if (part > 0.f) weights.back() = part;
  float total = weights[0];
  for (size_t k = 1; k < weights.size(); ++k) total += 2.f * weights[k];
  for (float& wgt : weights) wgt /= total;

  const int w = source.width(), h = source.height();
  const size_t n = static_cast<size_t>(w);
  // Reused between blurs: a full-size buffer per draw would cost more than the blur.
  static std::vector<Color> rows;
  rows.resize(n * h);
  const Color* in = source.pixels().data();
  for (int y = 0; y < h; ++y) BlurRow(in + n * y, rows.data() + n * y, w, weights);
  // Down the columns a whole row at a time, which keeps the reads in order.
  const bool sameSize = dest.width() == w && dest.height() == h;
  RenderTexture scratch(sameSize ? 1 : w, sameSize ? 1 : h, 0, RenderTextureFormat::Default);
  // Source has been read completely by now, so dest may be the same texture.
  std::vector<Color>& out = sameSize ? dest.mutablePixels() : scratch.mutablePixels();
  const int reach = static_cast<int>(weights.size()) - 1;
  for (int y = 0; y < h; ++y) {
    Color* o = out.data() + n * y;
    const Color* c = rows.data() + n * y;
    for (size_t x = 0; x < n; ++x) o[x] = c[x] * weights[0];
    for (int k = 1; k <= reach; ++k) {
      const Color* lo = rows.data() + n * std::max(y - k, 0);
      const Color* hi = rows.data() + n * std::min(y + k, h - 1);
      const float wk = weights[k];
      for (size_t x = 0; x < n; ++x) o[x] = o[x] + (lo[x] + hi[x]) * wk;
    }
    // Converted once, after the last tap, so partial sums keep their full precision.
    if (sameSize)
      for (size_t x = 0; x < n; ++x) o[x] = dest.Store(o[x]);
  }
  if (sameSize) return;
  // Copy samples scratch, so it has to filter as source would.
  scratch.filterMode = source.filterMode;
  Copy(scratch, dest);
}

}  // namespace Engine
