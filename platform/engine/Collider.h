#pragma once
// Base of the 3D physics shapes that ray casts hit. A shape is given in its object's local space
// and follows the object's placement.
#include "platform/engine/Component.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class Collider : public Component {
 public:
  // Where the ray first enters the shape, at a distance of at most maxDistance: that distance,
  // the world point and the outward world normal. A ray that starts inside the shape does not
  // hit it.
  virtual bool Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& point, Vector3& normal) const = 0;
};

}  // namespace Engine
