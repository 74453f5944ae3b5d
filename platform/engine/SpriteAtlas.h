#pragma once
// A sprite atlas: sprites packed on shared page textures, found by name.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Sprite.h"

namespace Engine {

class SpriteAtlas : public Asset {
  HALVORN_ASSET_TYPE(SpriteAtlas, Asset)

 public:
  SpriteAtlas() = default;
  explicit SpriteAtlas(std::vector<std::shared_ptr<Sprite>> sprites) : sprites_(std::move(sprites)) {}

  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  // The first sprite of that name; none when the atlas holds none.
  std::shared_ptr<Sprite> GetSprite(const std::string& spriteName) const {
    for (const auto& s : sprites_)
      if (s->name == spriteName) return s;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }

 private:
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace Engine
