/*
 * Size and image come from the target texture first; without one, each call looks up the Camera on
 * the same object and falls back to 1 by 1.
 */
#include "platform/render/CameraRenderData.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace Engine {

int CameraRenderData::pixelWidth() const {
  if (targetTexture) return targetTexture->width();
  Camera* camera = gameObject() ? gameObject()->GetComponent<Camera>() : nullptr;
  return camera ? std::max(camera->pixelWidth(), 1) : 1;
}

int CameraRenderData::pixelHeight() const {
  if (targetTexture) return targetTexture->height();
  Camera* camera = gameObject() ? gameObject()->GetComponent<Camera>() : nullptr;
  return camera ? std::max(camera->pixelHeight(), 1) : 1;
}

std::shared_ptr<RenderTexture> CameraRenderData::ColorTarget() {
  if (targetTexture) return targetTexture;
  const int w = pixelWidth(), h = pixelHeight();
  // A caller holding the previous image keeps it alive; its pixels are not carried over.
  if (!own_ || own_->width() != std::max(w, 1) || own_->height() != std::max(h, 1))
    own_ = std::make_shared<RenderTexture>(w, h, 0);
  return own_;
}

}  // namespace Engine
