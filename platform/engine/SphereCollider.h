#pragma once
// A sphere: `center` in the object's local space; the radius scales with the largest axis of the
// object's world scale.
#include "platform/engine/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  bool Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& point, Vector3& normal) const override;
};

}  // namespace Engine
