#pragma once
// An engine UI image that refuses a touch the UI package already claims, and that can show a
// sprite given by resource path.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Image.h"
#include "ui/ResourceIcon.h"

namespace Halvorn::UI {

class HVImage : public Engine::UI::Image {
 public:
  bool useResourceLoadHelper = false;

  bool IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera* eventCamera) override;
  // The shown sprite's resource path; none before the first one was set.
  std::optional<std::string> icon() const { return _resourceLoadHelper.Get(); }
  void SetIcon(const std::optional<std::string>& path);

  // Template fields: "useResourceLoadHelper".
  void SetFields(const nlohmann::json& fields);

 protected:
  void OnDestroy() override;

 private:
  ResourceIcon<Engine::Sprite> _resourceLoadHelper;
};

// Whether the UI package leaves the touch (or the mouse) at a screen point to the engine's UI.
bool PackageLeavesPoint(Engine::Vector2 screenPoint);

}  // namespace Halvorn::UI
