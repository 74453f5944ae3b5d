#include "platform/render/CameraRenderData.h"

#include "platform/engine/GameObject.h"

namespace Engine {

std::shared_ptr<RenderTexture> CameraRenderData::ColorTarget() {
  if (targetTexture) return targetTexture;
  Camera* camera = gameObject() ? gameObject()->GetComponent<Camera>() : nullptr;
  const int w = camera ? camera->pixelWidth() : 1, h = camera ? camera->pixelHeight() : 1;
  if (!own_ || own_->width() != std::max(w, 1) || own_->height() != std::max(h, 1))
    own_ = std::make_shared<RenderTexture>(w, h, 0);
  return own_;
}

}  // namespace Engine
