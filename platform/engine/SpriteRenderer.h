#pragma once
// Draws one sprite, tinted by a colour.
#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Sprite.h"

namespace Engine {

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white;
};

}  // namespace Engine
