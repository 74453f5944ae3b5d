#pragma once
// An oriented box: `center` and `size` in the object's local space.
#include "platform/engine/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size = Vector3::one;

  bool Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& point, Vector3& normal) const override;
};

}  // namespace Engine
