/*
 * Gives one game object its terrain look: Awake finds the material the object draws with, creates
 * a fresh palette strip and binds both textures to it. SetColor and SetColors then write into that
 * strip, so they do nothing until texture is set. Pixel writes take effect through Apply, which is
 * why each path that writes pixels ends with it.
 */
#include "city/masks/MapTextureHelper.h"

#include "city/masks/ReadTexture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RawImage.h"

namespace Halvorn::City {

std::shared_ptr<Engine::Texture2D> MapTextureHelper::NewTexture(Engine::Color color) {
  auto tex = std::make_shared<Engine::Texture2D>(kPaletteSize, 1, Engine::TextureFormat::RGBA32, false);
  for (int k = 0; k < kPaletteSize; ++k) tex->SetPixel(k, 0, color);
  tex->Apply();
  return tex;
}

void MapTextureHelper::Awake() {
  auto terrain = ReadTexture::Texture();
  // Later matches override earlier ones: UI image, raw image, mesh renderer.
  std::shared_ptr<Engine::Material> material;
  if (auto* image = gameObject()->GetComponent<Engine::UI::Image>()) material = image->material();
  if (auto* raw = gameObject()->GetComponent<Engine::RawImage>()) {
    material = raw->material;
    // The raw image shows the terrain directly, so it is set here even when no material is found
    // below.
    raw->texture = terrain;
  }
  if (auto* renderer = gameObject()->GetComponent<Engine::MeshRenderer>()) material = renderer->material();
  // Each Awake starts over with 64 entries of white at alpha 0, so colours set before a repeated
  // call are lost and must be set again.
  texture = NewTexture({1.f, 1.f, 1.f, 0.f});
  texture->Apply();
  if (!material) return;
  material->SetTexture("_MainTex", terrain);
  material->SetTexture("_ColorArray", texture);
}

void MapTextureHelper::SetColor(int index, Engine::Color color) {
  if (!texture || index < 0 || index >= kPaletteSize) return;
  texture->SetPixel(index, 0, color);
  texture->Apply();
}

void MapTextureHelper::SetColors(const std::map<int, Engine::Color>& colors) {
  if (!texture) return;
  for (const auto& [index, color] : colors)
    if (index >= 0 && index < kPaletteSize) texture->SetPixel(index, 0, color);
  // One Apply serves the whole batch, which makes this cheaper than calling SetColor in a loop.
  texture->Apply();
}

}  // namespace Halvorn::City
