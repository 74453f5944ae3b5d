#pragma once
// A font asset: the headless engine keeps its name only.
#include "platform/engine/Asset.h"

namespace Engine {

class Font : public Asset {
  HALVORN_ASSET_TYPE(Font, Asset)

 public:
  Font() = default;
  explicit Font(std::string fontName) { name = std::move(fontName); }
};

}  // namespace Engine
