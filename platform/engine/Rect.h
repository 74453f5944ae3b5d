/*
 * Stores one corner and a signed size, and derives ordered edges from them, so a negative width or
 * height still describes a usable area. The containment and overlap tests and the edge setters
 * work on the derived edges, while position, size and equality use the stored fields as they are.
 */
#pragma once
// Axis-aligned rectangle: position of its minimum corner plus size (screen and UI space).
#include "platform/engine/Vector2.h"

namespace Engine {

struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return {xmin, ymin, xmax - xmin, ymax - ymin}; }

  float xMin() const { return std::fmin(x, x + width); }
  float xMax() const { return std::fmax(x, x + width); }
  float yMin() const { return std::fmin(y, y + height); }
  float yMax() const { return std::fmax(y, y + height); }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2.f, y + height / 2.f}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }

  // Edge setters that keep the opposite edge where it is.
  void SetXMin(float v) { float e = xMax(); x = v; width = e - v; }
  // Rewriting x as well turns a negative width around: with x 10 and width -4 the minimum edge is
  // 6, so SetXMax(12) leaves x 6 and width 6.
  void SetXMax(float v) { float m = xMin(); x = m; width = v - m; }
  void SetYMin(float v) { float e = yMax(); y = v; height = e - v; }
  void SetYMax(float v) { float m = yMin(); y = m; height = v - m; }

  // Minimum edges inclusive, maximum edges exclusive.
  bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // Strict comparisons, so rectangles that only share an edge, such as x 0 to 10 and x 10 to 20,
  // do not overlap.
  bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace Engine
