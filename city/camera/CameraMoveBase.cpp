/*
 * Turns screen offsets into camera moves within a horizontal plane at the camera's own height. An
 * offset is added to the screen centre, the ray through that pixel is cut with the plane, and the
 * hit becomes the new position. Awake must run first, as it finds the camera and the centre.
 */
#include "city/camera/CameraMoveBase.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {

using Engine::Vector3;

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CameraMoveBase::Awake() {
  cam = gameObject()->GetComponent<Engine::Camera>();
  // Integer division drops the odd pixel: a height of 1081 gives 540. The field is static, so the
  // latest Awake sets it for all movers.
  centerPos = Vector3(static_cast<float>(Engine::Screen::width / 2), static_cast<float>(Engine::Screen::height / 2), 0.f);
  movePlane = Engine::Plane(Vector3::up, cameraPosition());
}

void CameraMoveBase::OnEnable() { JustEnabled = true; }

Vector3 CameraMoveBase::cameraPosition() const { return cam ? cam->transform()->position() : Vector3::zero; }

void CameraMoveBase::PlaceCamera(Vector3 p) {
  if (cam && IsFinite(p)) cam->transform()->SetPosition(p);
}

Vector3 CameraMoveBase::Screen2WorldPoint(Vector3 s) {
  // Rebuilt on each call, because the camera may have changed height since the last one.
  movePlane = Engine::Plane(Vector3::up, cameraPosition());
  if (!cam) return Vector3::zero;
  Engine::Ray ray = cam->ScreenPointToRay(s);
  float t = 0.f;
  movePlane.Raycast(ray, t);  // parallel: t = 0; behind the origin: t < 0, used all the same
  return ray.GetPoint(t);
}

void CameraMoveBase::MoveCamByScreenDelta(Vector3 v) {
  if (v == Vector3::zero) return;
  PlaceCamera(Screen2WorldPoint(centerPos + v));
}

std::vector<Vector3> CameraMoveBase::WorldToScreenPoints(const std::vector<Vector3>& points) const {
  std::vector<Vector3> out;
  out.reserve(points.size());
  // Without a camera a zero is still pushed, keeping results index-aligned with the input.
  for (Vector3 p : points) out.push_back(cam ? cam->WorldToScreenPoint(p) : Vector3::zero);
  return out;
}

std::vector<Vector3> CameraMoveBase::PointsInPlane(const std::vector<Vector3>& points, const Engine::Plane& plane) {
  std::vector<Vector3> out;
  out.reserve(points.size());
  for (Vector3 p : points) out.push_back(plane.ClosestPointOnPlane(p));
  return out;
}

Vector3 CameraMoveBase::Screen2WorldVector(Vector3 v) { return Screen2WorldPoint(v) - Screen2WorldPoint(Vector3::zero); }

}  // namespace Halvorn::City
