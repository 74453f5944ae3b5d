/*
 * Swaps between the two coordinate systems with a pair of inverse linear maps: sums and
 * differences of x and y, stretched by kU and kV.
 */
#pragma once
// World-map coordinates to the mini-map's skewed ones and back; z passes through.
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class SmallMapCoord {
 public:
  static constexpr float kU = 3.5f;
  static constexpr float kV = 2.5256f;

  static Engine::Vector2 ToSmallMap(Engine::Vector2 p) { return {(p.y - p.x) * kU, (-p.x - p.y) * kV}; }
  static Engine::Vector3 ToSmallMap(Engine::Vector3 p) {
    Engine::Vector2 q = ToSmallMap(Engine::Vector2{p.x, p.y});
    return {q.x, q.y, p.z};
  }
  // Undoes ToSmallMap up to float rounding: world (10, 30) maps to (70, -101.024), and here -20 +
  // 40 and 20 + 40 are halved to give 10 and 30 again.
  static Engine::Vector2 ToWorld(Engine::Vector2 p) {
    return {(-p.x / kU - p.y / kV) / 2.f, (p.x / kU - p.y / kV) / 2.f};
  }
  static Engine::Vector3 ToWorld(Engine::Vector3 p) {
    Engine::Vector2 q = ToWorld(Engine::Vector2{p.x, p.y});
    return {q.x, q.y, p.z};
  }
};

}  // namespace Halvorn::City
