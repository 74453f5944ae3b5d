/*
 * Creates two mask textures at the pixel size of this object's camera and listens to the city
 * camera's limit event, recomputing the fog matrix each time it fires. Start sets both up and
 * OnDestroy undoes them; the handler captures this, so it must not outlive the component.
 */
#include "city/masks/FogCameraParams.h"

#include "city/camera/CameraAreaLimit.h"

namespace Halvorn::City {

void FogCameraParams::Start() {
  des = gameObject()->GetComponent<Engine::Camera>();
  // Without a camera on this object the textures are still made, at 1 x 1.
  const int w = des ? des->pixelWidth() : 1, h = des ? des->pixelHeight() : 1;
  fog_mask = std::make_shared<Engine::RenderTexture>(w, h, 0, Engine::RenderTextureFormat::ARGB32);
  target_mask = std::make_shared<Engine::RenderTexture>(w, h, 0, Engine::RenderTextureFormat::ARGB32);
  fog_mask->Create();
  target_mask->Create();
  auto* limit = event_camera ? event_camera->gameObject()->GetComponent<CameraAreaLimit>() : nullptr;
  if (!limit) return;
  limit_ = limit;
  // The handler dies with this component: it is removed on destroy.
  handler_ = limit->onCameraLimited.Add([this](Engine::Vector3) { UpdateProjection(); });
}

void FogCameraParams::UpdateProjection() {
  if (!fog_mat || !target || !fog_tran) return;
  const Engine::Matrix4x4 model =
      Engine::Matrix4x4::TRS(fog_tran->position(), fog_tran->rotation(), fog_tran->lossyScale());
  fog_mat->SetMatrix("cammvp", target->projectionMatrix() * target->worldToCameraMatrix() * model);
}

void FogCameraParams::Unsubscribe() {
  if (auto* limit = dynamic_cast<CameraAreaLimit*>(limit_.Get()); limit && handler_ >= 0) limit->onCameraLimited.Remove(handler_);
  // A handler_ of -1 means no subscription, so a second call removes nothing.
  handler_ = -1;
  limit_ = {};
}

void FogCameraParams::OnDestroy() {
  Unsubscribe();
  if (fog_mask) fog_mask->Release();
  if (target_mask) target_mask->Release();
}

}  // namespace Halvorn::City
