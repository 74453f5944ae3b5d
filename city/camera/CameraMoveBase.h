#pragma once
// Base of the city camera's movers: finds the camera on its own object, converts between screen
// and the camera's horizontal plane, and moves the camera by a screen offset. A computed position
// that is not finite (a zero-size screen, an orthographic size of 0) leaves the camera where it
// was. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

// Asked when a touch starts (touch index, screen position); true ignores that touch.
using TouchInvalidHandler = std::function<bool(int32_t, Engine::Vector2)>;

bool IsFinite(Engine::Vector3 v);

class CameraMoveBase : public Engine::Component {
 public:
  // The screen centre in pixels (integer halves), shared by every mover.
  static inline Engine::Vector3 centerPos;

  Engine::Plane movePlane;
  Engine::Ref<Engine::Camera> cam;
  bool JustEnabled = false;
  TouchInvalidHandler touchInvalidHandler;

  // The point of the camera's own horizontal plane seen at screen point s.
  Engine::Vector3 Screen2WorldPoint(Engine::Vector3 s);
  // Moves the camera so that the plane point seen at centerPos + v becomes its position.
  virtual void MoveCamByScreenDelta(Engine::Vector3 v);
  std::vector<Engine::Vector3> WorldToScreenPoints(const std::vector<Engine::Vector3>& points) const;
  static std::vector<Engine::Vector3> PointsInPlane(const std::vector<Engine::Vector3>& points,
                                                    const Engine::Plane& plane);
  Engine::Vector3 Screen2WorldVector(Engine::Vector3 v);

 protected:
  void Awake() override;
  void OnEnable() override;

  // Sets the camera's position unless p is not finite.
  void PlaceCamera(Engine::Vector3 p);
  Engine::Vector3 cameraPosition() const;
};

}  // namespace Halvorn::City
