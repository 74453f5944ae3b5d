#pragma once
// A UI control that shows one texture as it is, on its object's rectangle.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture.h"

namespace Engine {

class RawImage : public Component {
 public:
  std::shared_ptr<Texture> texture;
  // None: the UI's default material.
  std::shared_ptr<Material> material;
};

}  // namespace Engine
