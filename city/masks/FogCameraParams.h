#pragma once
// The fog settings on the mask camera "TestCamera": the mask textures the blur pass writes, the
// materials, the quad template of the mask builder, and the fog material's "cammvp" matrix, kept
// up to date from the city camera's area-limit event (it fires every frame the limit runs).
// Main thread only.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderTexture.h"

namespace Halvorn::City {

class FogCameraParams : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> target;
  Engine::Ref<Engine::Camera> des;
  std::shared_ptr<Engine::RenderTexture> fog_mask;
  std::shared_ptr<Engine::RenderTexture> target_mask;
  std::shared_ptr<Engine::Material> blur_mat;
  std::shared_ptr<Engine::Material> fog_mat;
  float blur_radius = 0.1f;
  int blur_iteration = 1;
  int downSample = 1;
  Engine::Ref<Engine::Transform> fog_tran;
  Engine::Ref<Engine::GameObject> fog_quad;
  std::shared_ptr<Engine::Material> gen_fog_mat;
  Engine::Ref<Engine::Camera> event_camera;

  // P (target's projection) * V (target's world-to-camera) * M (fog_tran's local-to-world) on
  // fog_mat as "cammvp"; missing parts leave it as it is.
  void UpdateProjection();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();
  Engine::Ref<Engine::Component> limit_;
  int handler_ = -1;
};

}  // namespace Halvorn::City
