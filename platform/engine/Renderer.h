#pragma once
// Base of the components that draw something: the material they share with every other user of
// it. The headless engine draws nothing; renderers carry what the framework sets on them.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace Engine {

class Renderer : public Component {
 public:
  // Shared: changing it changes every renderer that uses the same material.
  std::shared_ptr<Material> sharedMaterial;
};

}  // namespace Engine
