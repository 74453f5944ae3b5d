#pragma once
// Draws its object's mesh filter with its material. The lighting switches are kept, not used.
#include "platform/engine/Renderer.h"

namespace Engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };

class MeshRenderer : public Renderer {
 public:
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
  bool receiveShadows = true;
};

}  // namespace Engine
