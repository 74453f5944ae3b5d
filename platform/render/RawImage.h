#pragma once
// A UI control that shows one texture as it is, on its object's rectangle.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace Engine {

class RawImage : public Component {
 public:
  std::shared_ptr<Texture> texture;
};

}  // namespace Engine
