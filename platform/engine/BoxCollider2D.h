#pragma once
// An axis-aligned box (in the object's space) of `size` around the offset, scaled with the object.
#include "platform/engine/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size = Vector2::one;

  // Template fields: "size" [w, h], "offset" [x, y], "isTrigger".
  void CopyFrom(const BoxCollider2D& source);
  void SetFields(const nlohmann::json& fields);

 protected:
  b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vector2 scale) const override;
  std::vector<float> ShapeSettings() const override { return {size.x, size.y}; }
};

}  // namespace Engine
