#pragma once
// A clip of keyed animation; the headless engine keeps its name and length only.
#include "platform/engine/Asset.h"

namespace Engine {

class AnimationClip : public Asset {
  HALVORN_ASSET_TYPE(AnimationClip, Asset)

 public:
  float length = 0.f;  // seconds
};

}  // namespace Engine
