#pragma once
// Editor grid gizmo: when Draw is set, a grid of green lines 18 by 18 units with 0.3 units
// between lines, from the object's position along +x and +z, in the editor's scene view.
#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"

class DrawLine : public Engine::Component {
 public:
  bool Draw = false;

  // The editor's scene-view drawing pass.
  void OnDrawGizmos() const;
  // Template fields: {"Draw": bool}.
  void SetFields(const nlohmann::json& fields);
};
