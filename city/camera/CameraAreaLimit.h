#pragma once
// Keeps the city camera's view inside the city: every frame (execution order 200, after the glide
// and the drag and tracking movers) it checks whether the four screen corners lie inside the
// allowed area as seen on screen, slides the camera back when they do not, and raises
// onCameraLimited with the frame's correction (zero included). Main thread only.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "city/camera/CameraEvent.h"
#include "city/camera/CameraMoveBase.h"

namespace Halvorn::City {

class CameraAreaLimit : public CameraMoveBase {
 public:
  static constexpr int kExecutionOrder = 200;

  CameraAreaLimit() { SetExecutionOrder(kExecutionOrder); }

  // The allowed area in world space: a convex polygon of at least three points in order around
  // its edge, the first three not collinear. Fewer than three points limit nothing.
  std::vector<Engine::Vector3> Points;
  CameraEvent<Engine::Vector3> onCameraLimited;
  // The screen corners in pixels, shared.
  static inline std::vector<Engine::Vector3> Endpoints;

  // Scene values: "Points", an array of [x, y, z].
  void SetFields(const nlohmann::json& fields);
  void CheckInArea();
  void SetPoints(std::vector<Engine::Vector3> points) { Points = std::move(points); }
  // The total translation that moves the polygon's points inside the convex area, in one pass
  // over the points. The area's plane comes from its first three consecutive points that are not
  // on one line. Throws std::invalid_argument for an area of one or two points; an empty area
  // gives zero, and so does an area on one line, with a warning unless `quiet`.
  static Engine::Vector3 LimitPolygonInArea(const std::vector<Engine::Vector3>& polygon,
                                            const std::vector<Engine::Vector3>& area, bool quiet = false);
  // The plane of the first consecutive triple of the area's points not on one line; false when
  // there is none.
  static bool AreaPlane(const std::vector<Engine::Vector3>& area, Engine::Plane& plane);

 protected:
  void Awake() override;
  void Update() override { CheckInArea(); }

 private:
  std::vector<Engine::Vector3> refused_;  // the last area warned about, so it is said once
};

}  // namespace Halvorn::City
