/*
 * Applies the same touch rule as HVImage, through the shared PackageLeavesPoint, and loads a
 * texture in place of a sprite.
 */
#include "ui/HVRawImage.h"

#include <nlohmann/json.hpp>

#include "ui/HVImage.h"

namespace Halvorn::UI {

bool HVRawImage::IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera*) {
  // The base class check is not consulted, so the package's claim alone decides.
  return PackageLeavesPoint(screenPoint);
}

void HVRawImage::SetIcon(const std::optional<std::string>& path) {
  if (!useResourceLoadHelper || IsDestroyed()) return;
  // The callback captures a bare this, so nothing is requested after destruction.
  _resourceLoadHelper.Set(path, [this](std::shared_ptr<Engine::Texture2D> a) { SetTexture(std::move(a)); });
}

void HVRawImage::SetFields(const nlohmann::json& fields) {
  if (auto it = fields.find("useResourceLoadHelper"); it != fields.end() && it->is_boolean())
    useResourceLoadHelper = it->get<bool>();
}

void HVRawImage::OnDestroy() {
  RawImage::OnDestroy();
  _resourceLoadHelper.Dispose();
}

}  // namespace Halvorn::UI
