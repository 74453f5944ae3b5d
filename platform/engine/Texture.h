#pragma once
// Base of every texture kind (2D textures here; render targets join later). A request for a
// Texture finds any of them.
#include "platform/engine/Asset.h"

namespace Engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture : public Asset {
  HALVORN_ASSET_TYPE(Texture, Asset)

 public:
  int width() const { return width_; }
  int height() const { return height_; }
  // How samplers read it; recorded, and followed by the render stand-in's sampling.
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

 protected:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Engine
