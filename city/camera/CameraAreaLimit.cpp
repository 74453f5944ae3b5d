/*
 * Clamps the camera's view to an allowed area by working in screen space. Each Update runs
 * CheckInArea, which projects Points to the screen, asks LimitPolygonInArea how far the corners in
 * Endpoints must shift to lie inside, and passes that shift to MoveCamByScreenDelta and then to
 * the event. AreaPlane guards both steps, since the side tests need a normal.
 */
#include "city/camera/CameraAreaLimit.h"

#include <cmath>
#include <stdexcept>

#include "city/camera/CameraFields.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

namespace Halvorn::City {

using Engine::Vector3;

void CameraAreaLimit::SetFields(const nlohmann::json& fields) { ReadField(fields, "Points", Points); }

void CameraAreaLimit::Awake() {
  // Added before the base Awake, so that call already finds a Camera on the object.
  if (!gameObject()->GetComponent<Engine::Camera>()) gameObject()->AddComponent<Engine::Camera>();
  CameraMoveBase::Awake();
  float w = static_cast<float>(Engine::Screen::width), h = static_cast<float>(Engine::Screen::height);
  // The corners follow no outline order; the clamp tests each point on its own, so none is needed.
  Endpoints = {{0.f, 0.f, 0.f}, {0.f, h, 0.f}, {w, 0.f, 0.f}, {w, h, 0.f}};
}

bool CameraAreaLimit::AreaPlane(const std::vector<Vector3>& area, Engine::Plane& plane) {
  const size_t n = area.size();
  // Triples wrap past the end. With (0,0,0), (1,0,0), (2,0,0), (2,2,0) the first triple is
  // straight and gives no normal; the second gives the plane. On failure `plane` keeps its old
  // value.
  for (size_t i = 0; i < n && n >= 3; ++i) {
    Engine::Plane p(area[i], area[(i + 1) % n], area[(i + 2) % n]);
    if (p.normal != Vector3::zero) {
      plane = p;
      return true;
    }
  }
  return false;
}

Vector3 CameraAreaLimit::LimitPolygonInArea(const std::vector<Vector3>& polygon, const std::vector<Vector3>& area,
                                            bool quiet) {
  Vector3 total;
  const size_t n = area.size();
  if (n == 0) return total;
  if (n < 3) throw std::invalid_argument("the area needs at least three points");
  // Three points on one line give no normal, and every side test would then say "outside".
  Engine::Plane plane;
  if (!AreaPlane(area, plane)) {
    if (!quiet) Engine::EngineLog::LogWarning("CameraAreaLimit: the area has no three points off one line; it limits nothing");
    return total;
  }
  std::vector<Vector3> pts = PointsInPlane(polygon, plane);
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vector3 p = pts[i];  // every correction of this point is judged from where it started
    for (size_t j = 0; j < n; ++j) {
      Vector3 a = area[j], b = area[(j + 1) % n];
      Vector3 f = p - a, e = b - a;
      if (!(Vector3::SignedAngle(f, e, plane.normal) > 0.f)) continue;  // this edge holds the point
      float ee = Vector3::Dot(e, e);
      // The guard covers a repeated area point, whose zero-length edge would divide by zero.
      // Otherwise q is the foot of the point on the edge line: for a = (0,0,0), b = (0,10,0) and
      // an outside point (-3,5,0), q is (0,5,0) and s is (3,0,0).
      Vector3 q = ee < Engine::Mathf::Epsilon ? Vector3::zero : e * (Vector3::Dot(f, e) / ee);
      Vector3 s = q - f;
      // The whole polygon moves, so later points start from the shifted place and two corners 3
      // units beyond one edge add 3 to the total, not 6.
      for (Vector3& x : pts) x += s;
      total += s;
    }
  }
  return total;
}

void CameraAreaLimit::CheckInArea() {
  Vector3 d;
  Engine::Plane plane;
  // Tested on the world points, so a bad area is told apart from a good one that merely projects
  // to a line. The latter goes through the quiet call below and yields zero.
  if (Points.size() >= 3 && !AreaPlane(Points, plane)) {
    // Said once per area, not once per frame.
    if (refused_ != Points) LimitPolygonInArea(Endpoints, Points);
    refused_ = Points;
  } else if (Points.size() >= 3 && cam) {
    // Forgetting the refused area lets the same bad one warn again if it is set after a good one.
    refused_.clear();
    d = LimitPolygonInArea(Endpoints, WorldToScreenPoints(Points), true);
    if (!IsFinite(d)) d = Vector3::zero;  // a degenerate projection corrects nothing
  }
  MoveCamByScreenDelta(d);
  onCameraLimited.Invoke(d);
}

}  // namespace Halvorn::City
