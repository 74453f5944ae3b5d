#pragma once
// What the CPU renderer, as a graphics API, makes of the engine's matrices. Its clip-space depth
// runs from 0 (near) to 1 (far), as on Vulkan and Metal, where the engine's projections span -1..1;
// its render textures are stored bottom row first, like the screen, so rendering into a texture
// flips nothing.
#include "platform/engine/Matrix4x4.h"

namespace Engine {

class GL {
 public:
  // The projection as the renderer takes it: depth remapped to 0..1.
  static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& proj, bool renderIntoTexture) {
    (void)renderIntoTexture;
    Matrix4x4 r = proj;
    for (int c = 0; c < 4; ++c) r.m[2][c] = 0.5f * proj.m[2][c] + 0.5f * proj.m[3][c];
    return r;
  }
};

}  // namespace Engine
