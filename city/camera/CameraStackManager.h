#pragma once
// Keeps the base camera's stack of overlay cameras sorted by an order number that Lua gives with
// each camera, and sets each stacked camera's depth to that number while it is stacked (its own
// depth comes back when it is removed). Adding and removing both rebuild the stack; equal order
// numbers keep the order in which they were added. Main thread only.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"

namespace Halvorn {

struct CameraStackInfo {
  Engine::Ref<Engine::Camera> camera;
  int32_t order = 0;

  friend bool operator==(const CameraStackInfo& a, const CameraStackInfo& b) {
    return a.camera == b.camera && a.order == b.order;
  }
};

class CameraStackManager : public Engine::Component {
 public:
  std::vector<CameraStackInfo> cameraStacks;
  std::unordered_map<int64_t, float> cameraDepthRecords;  // by the camera's instance id
  Engine::Ref<Engine::Camera> baseCamera;

  void SyncCameraStack();
  // Throws std::invalid_argument for a missing camera or one already stacked; then nothing changes.
  void AddCamera(Engine::Camera* camera, int32_t order);
  bool RemoveCamera(Engine::Camera* camera, int32_t order);

 protected:
  void Awake() override;
};

}  // namespace Halvorn
