#pragma once
// The city geometry's plane, n . p + d = 0 with a unit normal n, and its signed angle test.
#include <algorithm>
#include <cmath>

#include "platform/engine/Vector3.h"

namespace Halvorn::City {

struct Plane {
  Engine::Vector3 normal;
  float distance = 0.f;

  Plane() = default;
  // Through `point`, with the unit vector of `inNormal` (zero when its length is 1e-5 or less).
  Plane(Engine::Vector3 inNormal, Engine::Vector3 point)
      : normal(inNormal.normalized()), distance(-Engine::Vector3::Dot(normal, point)) {}

  // `p` moved orthogonally onto the plane.
  Engine::Vector3 ClosestPointOnPlane(Engine::Vector3 p) const {
    return p - normal * (Engine::Vector3::Dot(normal, p) + distance);
  }
};

// The angle in degrees from a to b, + when axis . (a x b) >= 0; 0 when either is (nearly) zero.
inline float SignedAngle(Engine::Vector3 a, Engine::Vector3 b, Engine::Vector3 axis) {
  double denom = std::sqrt(static_cast<double>(a.sqrMagnitude()) * b.sqrMagnitude());
  if (denom < 1e-15) return 0.f;
  double c = std::clamp(static_cast<double>(Engine::Vector3::Dot(a, b)) / denom, -1.0, 1.0);
  float angle = static_cast<float>(std::acos(c) * 57.29577951308232);
  return Engine::Vector3::Dot(axis, Engine::Vector3::Cross(a, b)) >= 0.f ? angle : -angle;
}

}  // namespace Halvorn::City
