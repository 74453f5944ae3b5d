#pragma once
// The renderer of a particle system's particles.
#include "platform/engine/Renderer.h"

namespace Engine {

class ParticleSystemRenderer : public Renderer {};

}  // namespace Engine
