#pragma once
// A circle of `radius` around the offset, scaled by the larger of the object's x and y scale.
#include "platform/engine/Collider2D.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;

  // Template fields: "radius", "offset" [x, y], "isTrigger".
  void CopyFrom(const CircleCollider2D& source);
  void SetFields(const nlohmann::json& fields);

 protected:
  b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vector2 scale) const override;
  std::vector<float> ShapeSettings() const override { return {radius}; }
};

}  // namespace Engine
