/*
 * Settles which UI gets a touch: a hit on the image counts only if the UI package has no target
 * under that pointer.
 */
#include "ui/HVImage.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Input.h"
#include "platform/ui/Stage.h"

namespace Halvorn::UI {

bool PackageLeavesPoint(Engine::Vector2 screenPoint) {
  // Without touch support the mouse is asked for as id 0.
  if (!Engine::Input::touchSupported) return !UIPackage::Stage::GetTouchTarget(0);
  // A screen point carries no finger id, so the touch is found by position, within 1e-5 (1e-10
  // squared). A point that matches none is left to the engine.
  for (const Engine::Touch& t : Engine::Input::touches())
    if ((t.position - screenPoint).sqrMagnitude() < 1e-10f) return !UIPackage::Stage::GetTouchTarget(t.fingerId);
  return true;
}

bool HVImage::IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera* eventCamera) {
  if (!Image::IsRaycastLocationValid(screenPoint, eventCamera)) return false;
  return PackageLeavesPoint(screenPoint);
}

void HVImage::SetIcon(const std::optional<std::string>& path) {
  if (!useResourceLoadHelper || IsDestroyed()) return;
  // The callback holds a bare this, hence no new request once the image is destroyed.
  _resourceLoadHelper.Set(path, [this](std::shared_ptr<Engine::Sprite> a) { SetSprite(std::move(a)); });
}

void HVImage::SetFields(const nlohmann::json& fields) {
  if (auto it = fields.find("useResourceLoadHelper"); it != fields.end() && it->is_boolean())
    useResourceLoadHelper = it->get<bool>();
}

void HVImage::OnDestroy() {
  Image::OnDestroy();
  _resourceLoadHelper.Dispose();
}

}  // namespace Halvorn::UI
