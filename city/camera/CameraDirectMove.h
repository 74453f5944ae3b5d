#pragma once
// Drag-to-pan of the city camera: the ground point under the finger (or the mouse with its left
// button) stays under it. Ground points are taken from a fixed camera position, so their
// difference is the ground offset the finger travelled. A touch that starts off the ground, or
// that the Lua filter rejects, moves nothing until the next touch start. Runs at execution order
// 100, after the glide and before the area limit. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>

#include "city/camera/CameraInertiaMove.h"

namespace Halvorn::City {

using MoveCheckFunc = std::function<void()>;

class CameraDirectMove : public CameraInertiaMove {
 public:
  static constexpr int kExecutionOrder = 100;

  CameraDirectMove() { SetExecutionOrder(kExecutionOrder); }

  std::optional<Engine::Vector3> lastTerrainPos;
  MoveCheckFunc moveCheck;
  bool invalidTouch = false;
  Engine::Plane terrainPlane{Engine::Vector3::up, 0.f};
  Engine::Vector3 camRayPos{0.f, 10.f, 0.f};

  void CheckMouseMove();
  void CheckTouchMove();
  void OnTouchStart(Engine::Vector3 s);
  void OnTouchStart(Engine::Vector3 s, int32_t fingerId);
  void OnTouchMove(Engine::Vector3 s);
  // The ground point under screen position s, if the ray meets the ground ahead.
  std::optional<Engine::Vector3> GetTerrainPos(Engine::Vector3 s);
  // Here v is a world offset: the camera moves by it, with no zero check.
  void MoveCamByScreenDelta(Engine::Vector3 v) override;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace Halvorn::City
