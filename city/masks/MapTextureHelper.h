#pragma once
// Hands the world terrain texture (_MainTex) and a 64-entry colour palette of its own
// (_ColorArray, one colour per terrain type) to the material of its object: a UI image's, a raw
// image's, or the mesh renderer's own instance, each later one winning. Main thread only.
#include <map>
#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture2D.h"

namespace Halvorn::City {

class MapTextureHelper : public Engine::Component {
 public:
  static constexpr int kPaletteSize = 64;

  std::shared_ptr<Engine::Texture2D> texture;

  // Binds the textures; Lua may call it again.
  void Awake() override;
  static std::shared_ptr<Engine::Texture2D> NewTexture(Engine::Color color);
  // Index 0..63; others are ignored.
  void SetColor(int index, Engine::Color color);
  void SetColors(const std::map<int, Engine::Color>& colors);
};

}  // namespace Halvorn::City
