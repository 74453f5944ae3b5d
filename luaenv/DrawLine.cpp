/*
 * Draws a square grid of gizmo lines from the object's position while the Draw field is on.
 */
#include "luaenv/DrawLine.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Gizmos.h"
#include "platform/engine/Transform.h"

void DrawLine::OnDrawGizmos() const {
  if (!Draw) return;
  Engine::Gizmos::color = Engine::Color::green;
  const Engine::Vector3 p = transform()->position();
  // Steps 0 to 59 put these lines at z offsets 0 to 17.7, so none lies at 18.
  for (int i = 0; i < 60; ++i) {
    const float step = 0.3f * static_cast<float>(i);
    Engine::Gizmos::DrawLine({p.x + 18.f, p.y, p.z + step}, {p.x, p.y, p.z + step});
  }
  for (int i = 0; i < 60; ++i) {
    const float x = p.x + 18.f - 0.3f * static_cast<float>(i);
    Engine::Gizmos::DrawLine({x, p.y, p.z}, {x, p.y, p.z + 18.f});
  }
}

void DrawLine::SetFields(const nlohmann::json& fields) { Draw = fields.value("Draw", Draw); }
