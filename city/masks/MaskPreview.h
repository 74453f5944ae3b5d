#pragma once
// A picture of a data image that a person can look at: the mask textures hold small codes (the
// alliance borders' red is at most 0.31, their alpha 0), which look blank in an image viewer.
// The preview is opaque, each colour channel stretched so its largest value is 255, cropped to
// the texels that hold anything (with a margin) and scaled up so one texel is several pixels.
#include <memory>

#include "platform/engine/Texture.h"
#include "platform/engine/Texture2D.h"

namespace Halvorn::City {

class MaskPreview {
 public:
  static constexpr int kMargin = 4;         // texels kept around what the image holds
  static constexpr int kLongSide = 2048;    // pixels the preview's long side aims at
  static constexpr int kMaxScale = 12;      // pixels per texel at most
  static constexpr int kMinScale = 3;       // and at least, where that stays within 4 x kLongSide

  // The preview of a texture with readable texels (texture 2D or render texture); none for
  // another kind or an empty one.
  static std::shared_ptr<Engine::Texture2D> Build(const Engine::Texture& texture);
};

}  // namespace Halvorn::City
