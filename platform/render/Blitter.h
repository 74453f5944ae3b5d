#pragma once
// Full-image draws from one texture into another through a material. A material's shader is a
// small C++ function registered by name; a blit without a material, or through a shader nobody
// registered, is a plain copy that scales between sizes (bilinear). Built in: "Hidden/Copy",
// "Hidden/Clear" (fills with the material's _Color) and "Hidden/BoxBlur" (see BoxBlur).
// Main thread only.
#include <functional>
#include <string>

#include "platform/engine/Material.h"
#include "platform/render/RenderTexture.h"

namespace Engine {

class Blitter {
 public:
  using ShaderFunction = std::function<void(const RenderTexture& source, RenderTexture& dest, const Material& material)>;

  static void Register(const std::string& shaderName, ShaderFunction fn);
  static bool Has(const std::string& shaderName);
  static void Blit(const RenderTexture& source, RenderTexture& dest, const Material* material = nullptr);

  // Every texel of dest sampled from source at the same texture coordinates.
  static void Copy(const RenderTexture& source, RenderTexture& dest);
  // A box filter of half-width `radius` texels along x then y, the outermost taps weighted by the
  // fraction of the radius beyond whole texels (radius 0.25: weights 0.25, 1, 0.25), clamped at
  // the edges. dest gets the blurred image, scaled when the sizes differ.
  static void BoxBlur(const RenderTexture& source, RenderTexture& dest, float radius);
};

}  // namespace Engine
