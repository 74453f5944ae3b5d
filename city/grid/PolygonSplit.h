#pragma once
// Cuts a planar polygon into convex pieces: repeated and straight-through vertices are dropped,
// and each reflex vertex is cut along the extension of its incoming edge up to the nearest edge
// that line meets; the cut-off part is split the same way. Points are projected onto the
// polygon's plane first. The vertices are expected to turn clockwise seen from the side the
// normal points to. A component type without state; everything is static. Main thread.
#include <cstdint>
#include <utility>
#include <vector>

#include "city/grid/Plane.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class PolygonSplit : public Engine::Component {
 public:
  struct Line {
    Engine::Vector3 from, to;
    Line(Engine::Vector3 from_, Engine::Vector3 to_) : from(from_), to(to_) {}
    // Both points projected onto the plane.
    Line(Engine::Vector3 from_, Engine::Vector3 to_, const Plane& plane)
        : from(plane.ClosestPointOnPlane(from_)), to(plane.ClosestPointOnPlane(to_)) {}
    // Unit vector from `from` to `to`; zero when they are 1e-5 or less apart.
    Engine::Vector3 Direction() const { return (to - from).normalized(); }
  };

  // The convex pieces: the pieces cut off first (each cut's own pieces before its remainder),
  // the main remainder last. A piece where no cut edge is found, or where the work bound runs
  // out on degenerate input, is returned as it stands.
  static std::vector<std::vector<Engine::Vector3>> SplitPolygon(const std::vector<Engine::Vector3>& vertices,
                                                                Engine::Vector3 normal);
  // The nearest edge i (points[i] to points[i + 1]) that the ray from p1 through p2 meets beyond
  // p2, and the crossing; (-1, zero) when there is none. Equal distances keep the earlier edge.
  static std::pair<int32_t, Engine::Vector3> GetIntersectIndex(const std::vector<Engine::Vector3>& points,
                                                               Engine::Vector3 p1, Engine::Vector3 p2,
                                                               const Plane& plane);
  // The crossing of two lines in one plane; false (point zero) for parallel or skew lines.
  static bool LineLineIntersection(const Line& a, const Line& b, Engine::Vector3& point);
};

}  // namespace Halvorn::City
