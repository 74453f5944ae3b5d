#pragma once
// Wall segments: a wall lists the WallPart of each direct child (adding one where missing) and,
// in the editor, lays its parts out along its direction. WallInfo carries a wall's data for Lua.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

enum class WallDirection : int32_t { Horizontal = 0, Vertical = 1 };

class WallPart : public Engine::Component {
 public:
  WallDirection direction = WallDirection::Horizontal;
  float distance = 0.f;

  // Local position (distance, 0, 0) for a vertical part, (0, 0, distance) for a horizontal one.
  void SetPosition();
  // Rotation (45, -45, 0) in Euler angles, whatever the direction.
  void SetRotation();
};

class Wall : public Engine::Component {
 public:
  WallDirection direction = WallDirection::Horizontal;
  std::vector<Engine::Ref<WallPart>> parts;

  void AddWallPart();
  // Gives every part of another direction the wall's, and lays it out again.
  void UpdateInEditor();

 protected:
  void Awake() override { AddWallPart(); }
  void OnTransformChildrenChanged() override { AddWallPart(); }
};

class WallInfo : public Engine::Component {
 public:
  int32_t id = 0;
  int32_t category = 0;
  float x = 0.f, y = 0.f;
  int32_t width = 0, height = 0;
  std::vector<int32_t> belongAreas;
  Engine::Vector3 offset;
};

}  // namespace Halvorn::City
