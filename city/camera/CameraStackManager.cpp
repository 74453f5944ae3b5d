/*
 * Maintains two records per stacked camera: its entry with the order number, and its former depth
 * under its instance id. Changes go to these records first, and SyncCameraStack then rebuilds the
 * base camera's list from the entries.
 */
#include "city/camera/CameraStackManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/GameObject.h"

namespace Halvorn {

void CameraStackManager::Awake() {
  baseCamera = gameObject()->GetComponent<Engine::Camera>();
  if (!baseCamera) baseCamera = gameObject()->AddComponent<Engine::Camera>();
  // Entries may have been added while there was no base camera; this puts them into its stack.
  SyncCameraStack();
}

void CameraStackManager::SyncCameraStack() {
  // Stable, so orders 5, 1, 5 become 1 and then the two fives as they were added. Sorting happens
  // even without a base camera.
  std::stable_sort(cameraStacks.begin(), cameraStacks.end(),
                   [](const CameraStackInfo& a, const CameraStackInfo& b) { return a.order < b.order; });
  if (!baseCamera) return;
  baseCamera->cameraStack.clear();
  for (const CameraStackInfo& info : cameraStacks)
    if (info.camera) baseCamera->cameraStack.push_back(info.camera);  // a destroyed camera is left out
}

void CameraStackManager::AddCamera(Engine::Camera* camera, int32_t order) {
  if (!camera) throw std::invalid_argument("AddCamera needs a camera");
  // Stacked once, whatever the order numbers: a removal with a wrong order drops the depth
  // record but keeps the entry, so the entries are asked too.
  const bool stacked = std::any_of(cameraStacks.begin(), cameraStacks.end(),
                                   [camera](const CameraStackInfo& info) { return info.camera.Get() == camera; });
  if (stacked || cameraDepthRecords.contains(camera->GetInstanceID()))
    throw std::invalid_argument("camera " + camera->ToString() + " is already in the stack");
  camera->renderType = Engine::CameraRenderType::Overlay;
  cameraStacks.push_back({camera, order});
  // The old depth has to be saved before the next line overwrites it.
  cameraDepthRecords.emplace(camera->GetInstanceID(), camera->depth);
  camera->depth = static_cast<float>(order);
  SyncCameraStack();
}

bool CameraStackManager::RemoveCamera(Engine::Camera* camera, int32_t order) {
  if (!camera) return false;
  if (auto it = cameraDepthRecords.find(camera->GetInstanceID()); it != cameraDepthRecords.end()) {
    camera->depth = it->second;
    cameraDepthRecords.erase(it);
  }
  // An entry matches only if camera and order both agree. The depth above is restored by camera
  // alone, even when this search then fails and the result is false.
  auto entry = std::find(cameraStacks.begin(), cameraStacks.end(), CameraStackInfo{camera, order});
  if (entry == cameraStacks.end()) return false;
  cameraStacks.erase(entry);
  SyncCameraStack();
  return true;
}

}  // namespace Halvorn
