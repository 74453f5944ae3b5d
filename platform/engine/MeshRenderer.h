#pragma once
// Draws the object's mesh with its material.
#include "platform/engine/Renderer.h"

namespace Engine {

class MeshRenderer : public Renderer {};

}  // namespace Engine
