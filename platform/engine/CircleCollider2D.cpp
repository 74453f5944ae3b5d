/*
 * Gives the collider base a circle: its settings are copied or read from JSON, and its fixture is
 * made on the body the base passes in.
 */
#include "platform/engine/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Engine {

void CircleCollider2D::CopyFrom(const CircleCollider2D& source) {
  CopyCommon(source);
  radius = source.radius;
}

void CircleCollider2D::SetFields(const nlohmann::json& fields) {
  SetCommonFields(fields);
  if (fields.is_object()) radius = fields.value("radius", radius);
}

b2Fixture* CircleCollider2D::MakeFixture(b2Body& body, b2FixtureDef& def, Vector2 scale) const {
  b2CircleShape shape;
  shape.m_p.Set(offset.x * scale.x, offset.y * scale.y);
  // Radius 0.5 at scale (2, 3) gives 1.5; the floor keeps a zero radius or scale from making an
  // empty circle.
  shape.m_radius = std::max(1e-4f, radius * std::max(scale.x, scale.y));
  def.shape = &shape;
  return body.CreateFixture(&def);
}

}  // namespace Engine
