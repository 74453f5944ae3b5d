#pragma once
// An engine UI raw image that refuses a touch the UI package already claims, and that can show a
// texture given by resource path.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/RawImage.h"
#include "platform/engine/Texture2D.h"
#include "ui/ResourceIcon.h"

namespace Halvorn::UI {

class HVRawImage : public Engine::UI::RawImage {
 public:
  bool useResourceLoadHelper = true;

  bool IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera* eventCamera) override;
  std::optional<std::string> icon() const { return _resourceLoadHelper.Get(); }
  void SetIcon(const std::optional<std::string>& path);

  // Template fields: "useResourceLoadHelper".
  void SetFields(const nlohmann::json& fields);

 protected:
  void OnDestroy() override;

 private:
  ResourceIcon<Engine::Texture2D> _resourceLoadHelper;
};

}  // namespace Halvorn::UI
