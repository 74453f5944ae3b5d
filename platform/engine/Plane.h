#pragma once
// A plane as a unit normal n and a distance d: the points p with n . p + d = 0.
#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

namespace Engine {

struct Plane {
  Vector3 normal;
  float distance = 0.f;

  constexpr Plane() = default;
  // Through `point`, facing along `inNormal` (normalised; the zero vector stays zero).
  Plane(Vector3 inNormal, Vector3 point) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
  // Through three points, the normal being (b - a) x (c - a) normalised.
  Plane(Vector3 a, Vector3 b, Vector3 c)
      : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  // The foot of the perpendicular from p.
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }

  // Where the ray meets the plane: false with enter = 0 when it runs parallel, otherwise enter is
  // the distance along the ray (negative behind its origin) and the answer whether it is ahead.
  bool Raycast(const Ray& ray, float& enter) const {
    float den = Vector3::Dot(ray.direction, normal);
    if (!(std::fabs(den) >= Mathf::Epsilon * 8.f)) {  // also a NaN direction
      enter = 0.f;
      return false;
    }
    enter = (-Vector3::Dot(ray.origin, normal) - distance) / den;
    return enter > 0.f;
  }
};

}  // namespace Engine
