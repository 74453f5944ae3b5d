#pragma once
// Base of every texture kind (2D textures here; render targets join later). A request for a
// Texture finds any of them.
#include "platform/engine/Asset.h"

namespace Engine {

class Texture : public Asset {
  HALVORN_ASSET_TYPE(Texture, Asset)

 public:
  int width() const { return width_; }
  int height() const { return height_; }

 protected:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Engine
