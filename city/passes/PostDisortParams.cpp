/*
 * Drives one shared camera from a process-wide count, looking the camera's object up afresh on
 * each enable.
 */
#include "city/passes/PostDisortParams.h"

#include <algorithm>
#include <stdexcept>

#include "city/passes/FX_Disort.h"
#include "platform/engine/Camera.h"

int32_t PostDisortParams::dis_ref = 0;
Engine::Ref<Engine::GameObject> PostDisortParams::dis_cam;

namespace {

Engine::Camera& CameraOf(Engine::GameObject& go) {
  auto* camera = go.GetComponent<Engine::Camera>();
  if (!camera) throw std::runtime_error(std::string(FX_Disort::kDistortionCameraName) + " has no camera");
  return *camera;
}

}  // namespace

void PostDisortParams::OnEnable() {
  dis_cam = Engine::GameObject::Find(FX_Disort::kDistortionCameraName);
  if (!dis_cam) return;
  // Comes before the increment, so a throw here leaves the count as it was.
  Engine::Camera& camera = CameraOf(*dis_cam);
  ++dis_ref;
  camera.SetEnabled(true);
}

void PostDisortParams::OnDisable() {
  // An enable that found no object did not count, so without the clamp its disable would take 0 to
  // -1.
  dis_ref = std::max(dis_ref - 1, 0);
  if (dis_cam && dis_ref == 0) CameraOf(*dis_cam).SetEnabled(false);
}
