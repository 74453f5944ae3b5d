/*
 * Reads the depth camera once per frame and copies the same matrices and texture to each material,
 * so all parts of the mesh agree. Both requirements are checked before any material is touched.
 */
#include "city/passes/ComputeHieghtOffset.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/GL.h"
#include "platform/render/SkinnedMeshRenderer.h"

void ComputeHieghtOffset::Update() {
  auto* renderer = GetComponent<Engine::SkinnedMeshRenderer>();
  if (!renderer) throw std::runtime_error("ComputeHieghtOffset needs a skinned mesh renderer on its object");
  if (!depth_camera) throw std::runtime_error("ComputeHieghtOffset has no depth_camera");
  const Engine::Matrix4x4 view = depth_camera->worldToCameraMatrix();
  const Engine::Matrix4x4 vp = Engine::GL::GetGPUProjectionMatrix(depth_camera->projectionMatrix(), false) * view;
  auto* settings = depth_camera->gameObject()->GetComponent<Engine::CameraRenderData>();
  // Without render data on the camera's object the texture is null; the matrices are still set and
  // the null is passed on.
  std::shared_ptr<Engine::Texture> shadow = settings ? settings->targetTexture : nullptr;
  for (const auto& material : renderer->materials()) {
    material->SetMatrix("vp_matrix", vp);
    material->SetMatrix("v_matrix", view);
    material->SetTexture("_ShadowTex", shadow);
  }
}
