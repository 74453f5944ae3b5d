/*
 * Builds the Box2D shape for a box collider and fills its fields from a template or another
 * collider, leaving the shared settings to the base class.
 */
#include "platform/engine/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Engine {

void BoxCollider2D::CopyFrom(const BoxCollider2D& source) {
  CopyCommon(source);
  size = source.size;
}

void BoxCollider2D::SetFields(const nlohmann::json& fields) {
  SetCommonFields(fields);
  if (!fields.is_object()) return;
  if (auto it = fields.find("size"); it != fields.end() && it->is_array() && it->size() == 2 &&
                                     (*it)[0].is_number() && (*it)[1].is_number())
    size = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

b2Fixture* BoxCollider2D::MakeFixture(b2Body& body, b2FixtureDef& def, Vector2 scale) const {
  b2PolygonShape shape;
  // Halves the scaled size because SetAsBox takes half extents: size 2 at scale 3 gives 3. The
  // floor of 0.001 keeps a zero size from producing a degenerate polygon.
  float hx = std::max(1e-3f, size.x * scale.x * 0.5f), hy = std::max(1e-3f, size.y * scale.y * 0.5f);
  shape.SetAsBox(hx, hy, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.f);
  // CreateFixture clones the shape, so a local is enough here; def.shape must not be used after
  // this returns.
  def.shape = &shape;
  return body.CreateFixture(&def);
}

}  // namespace Engine
