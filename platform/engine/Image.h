#pragma once
// The engine's UI image: a sprite drawn in the rectangle. With an alpha threshold above 0 a point
// hits it only where the sprite's alpha reaches the threshold.
#include <memory>

#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"

namespace Engine::UI {

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite() const { return sprite_; }
  virtual void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  float alphaHitTestMinimumThreshold = 0.f;

  bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace Engine::UI
