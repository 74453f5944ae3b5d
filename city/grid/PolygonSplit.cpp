#include "city/grid/PolygonSplit.h"

#include <cmath>

namespace Halvorn::City {

using Engine::Vector3;

namespace {

// Splits `points` into `result`. `budget` counts the steps left for the whole call.
void Split(std::vector<Vector3> points, Vector3 normal, std::vector<std::vector<Vector3>>& result,
           size_t& budget) {
  const Plane plane(normal, points.empty() ? Vector3::zero : points[0]);
  size_t index = 0;
  while (index < points.size()) {
    if (budget == 0) break;
    --budget;
    const size_t s = points.size();
    const Vector3 a = points[index];
    size_t j = (index + 1) % s;
    const Vector3 b = points[j];
    const Vector3 c = points[(index + 2) % s];
    const Vector3 d1 = PolygonSplit::Line(a, b, plane).Direction();
    const Vector3 d2 = PolygonSplit::Line(b, c, plane).Direction();

    if (d1 == d2 || d1 == Vector3::zero || d2 == Vector3::zero) {
      // Straight or repeated: drop b and look at a again with its new successor.
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(j));
      if (index >= 1 && j < index - 1) --index;
      continue;
    }
    if (Vector3::Cross(d2, d1).normalized() == plane.normal) {
      ++index;
      continue;
    }
    // Reflex at b: cut along the extension of a -> b.
    auto [k, x] = PolygonSplit::GetIntersectIndex(points, a, b, plane);
    if (k < 0) break;
    const size_t m = (s - j + static_cast<size_t>(k) + 1) % s;
    std::vector<Vector3> cut;
    cut.reserve(m + 1);
    for (size_t n = 0; n < m && !points.empty(); ++n) {
      j %= points.size();
      cut.push_back(points[j]);
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(j));
    }
    cut.push_back(x);
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(std::min(j, points.size())), x);
    Split(std::move(cut), normal, result, budget);
  }
  result.push_back(std::move(points));
}

}  // namespace

std::vector<std::vector<Vector3>> PolygonSplit::SplitPolygon(const std::vector<Vector3>& vertices, Vector3 normal) {
  std::vector<std::vector<Vector3>> result;
  // Every step drops a vertex, passes one or cuts the piece smaller, so a sound polygon of n
  // vertices takes far fewer steps than this; degenerate input stops here.
  const size_t n = vertices.size();
  size_t budget = 16 * n * n + 64;
  Split(vertices, normal, result, budget);
  return result;
}

std::pair<int32_t, Vector3> PolygonSplit::GetIntersectIndex(const std::vector<Vector3>& points, Vector3 p1,
                                                            Vector3 p2, const Plane& plane) {
  // The ray starts at p2 and runs on along p1 -> p2. An edge counts when the ray meets it ahead
  // of p2, wherever its ends lie: an edge may run away from the ray and still be the first one
  // met. Worked in doubles on the plane, so near-parallel edges do not fake a crossing.
  const Line ray(p1, p2, plane);
  const Vector3 d0 = ray.Direction();
  const Vector3 n = plane.normal;
  int32_t best = -1;
  Vector3 crossing = Vector3::zero;
  double bestAhead = -1.0;
  const size_t count = points.size();
  if (d0 == Vector3::zero) return {best, crossing};
  Vector3 after = p2;
  for (size_t i = 0; i < count; ++i)
    if (points[i] == p2) {
      after = points[(i + 1) % count];
      break;
    }
  const auto cross = [&n](double ax, double ay, double az, double bx, double by, double bz) {
    return n.x * (ay * bz - az * by) + n.y * (az * bx - ax * bz) + n.z * (ax * by - ay * bx);
  };
  for (size_t i = 0; i < count; ++i) {
    const Vector3 a = points[i], b = points[(i + 1) % count];
    if (a == p2 || b == p2) continue;  // the edges leaving the cut's start
    const Line edge(a, b, plane);
    const double ex = double(edge.to.x) - edge.from.x, ey = double(edge.to.y) - edge.from.y,
                 ez = double(edge.to.z) - edge.from.z;
    const double wx = double(edge.from.x) - ray.to.x, wy = double(edge.from.y) - ray.to.y,
                 wz = double(edge.from.z) - ray.to.z;
    const double length = std::sqrt(ex * ex + ey * ey + ez * ez);
    const double denom = cross(d0.x, d0.y, d0.z, ex, ey, ez);
    if (length <= 1e-5 || std::fabs(denom) <= 1e-9 * length) continue;  // parallel or a point
    const double ahead = cross(wx, wy, wz, ex, ey, ez) / denom;          // along the ray from p2
    const double along = cross(wx, wy, wz, d0.x, d0.y, d0.z) / denom;    // along the edge, 0..1
    const double slack = 1e-6;
    if (ahead <= 1e-5 || along < -slack || along > 1 + slack) continue;
    if (bestAhead < 0 || ahead < bestAhead) {
      best = static_cast<int32_t>(i);
      bestAhead = ahead;
      // A crossing a hair from an end is that end: a sliver edge left there would turn the
      // piece the wrong way once rounded to floats. Not the vertex after p2, though: the cut
      // would run along p2's own edge and leave nothing on one side.
      const double snap = 1e-4;
      if (along * length <= snap && !(a == after)) {
        crossing = edge.from;
      } else if ((1 - along) * length <= snap && !(b == after)) {
        crossing = edge.to;
      } else {
        crossing = Vector3(static_cast<float>(ray.to.x + ahead * d0.x), static_cast<float>(ray.to.y + ahead * d0.y),
                           static_cast<float>(ray.to.z + ahead * d0.z));
      }
    }
  }
  return {best, crossing};
}

bool PolygonSplit::LineLineIntersection(const Line& a, const Line& b, Vector3& point) {
  point = Vector3::zero;
  const Vector3 d1 = a.Direction(), d2 = b.Direction();
  if (Vector3::Dot(d1, d2) == 1.f) return false;
  const Vector3 w = b.from - a.from;
  const Vector3 c = Vector3::Cross(d1, d2);
  const float wc = Vector3::Dot(w, c);
  if (wc >= 1e-5f || wc <= -1e-5f) return false;
  // Antiparallel or zero directions: no single crossing.
  const float cc = Vector3::Dot(c, c);
  if (cc == 0.f) return false;
  const float t = Vector3::Dot(Vector3::Cross(w, d2), c) / cc;
  point = a.from + d1 * t;
  return true;
}

}  // namespace Halvorn::City
