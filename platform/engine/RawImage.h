#pragma once
// The engine's UI raw image: a whole texture drawn in the rectangle (no hit test of its own).
#include <memory>

#include "platform/engine/Graphic.h"
#include "platform/engine/Texture.h"

namespace Engine::UI {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture() const { return texture_; }
  virtual void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace Engine::UI
