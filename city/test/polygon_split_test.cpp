// The convex split: exact pieces for the documented cases, and for a table of polygons that
// every piece is convex, lies inside the polygon and that the pieces' areas add up to its area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "city/grid/PolygonSplit.h"

namespace Halvorn::City {
namespace {

using Engine::Vector3;
using Polygon = std::vector<Vector3>;
const Vector3 kUp{0.f, 0.f, 1.f};

Polygon Xy(std::initializer_list<std::pair<float, float>> points) {
  Polygon p;
  for (auto [x, y] : points) p.push_back({x, y, 0.f});
  return p;
}

// Signed shoelace area in the xy plane (negative for the clockwise order the split expects).
double Area(const Polygon& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector3 &u = p[i], &v = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return a / 2;
}

// Convex: no turn goes the other way (straight turns allowed).
bool Convex(const Polygon& p) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector3 &a = p[i], &b = p[(i + 1) % p.size()], &c = p[(i + 2) % p.size()];
    double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
    if (std::fabs(cross) < 1e-6) continue;
    int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

double SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Inside or on the edge (within 1e-4).
bool Covers(const Polygon& poly, Vector3 p) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if (SegmentDistance(p, poly[i], poly[j]) < 1e-4) return true;
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside;
}

void ExpectEqualPolygon(const Polygon& got, const Polygon& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "vertex " << i << " " << got[i].ToString();
}

TEST(PolygonSplitTest, LShapeIsCutAtItsReflexCorner) {
  auto pieces = PolygonSplit::SplitPolygon(Xy({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}), kUp);
  ASSERT_EQ(pieces.size(), 2u);
  ExpectEqualPolygon(pieces[0], Xy({{1, 1}, {2, 1}, {2, 0}, {1, 0}}));
  ExpectEqualPolygon(pieces[1], Xy({{0, 0}, {0, 2}, {1, 2}, {1, 0}}));
}

TEST(PolygonSplitTest, ConvexPolygonComesBackWhole) {
  const Polygon square = Xy({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  auto pieces = PolygonSplit::SplitPolygon(square, kUp);
  ASSERT_EQ(pieces.size(), 1u);
  ExpectEqualPolygon(pieces[0], square);
}

TEST(PolygonSplitTest, RepeatedAndStraightVerticesAreDroppedAlsoAcrossTheWrap) {
  // (0, 0) repeated at the end, (0, 1) and (2, 0) straight between neighbours, (1, 2) twice.
  auto pieces = PolygonSplit::SplitPolygon(
      Xy({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}), kUp);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), 4u);
  EXPECT_NEAR(Area(pieces[0]), -4.0, 1e-5);
  for (const Vector3& v : pieces[0]) EXPECT_TRUE(std::fabs(v.x - 1) > 0.5f || std::fabs(v.y - 1) > 0.5f);
}

TEST(PolygonSplitTest, PointsOffThePlaneAreProjectedOntoIt) {
  // The plane runs through the first vertex at z = 1; the others lie above and below it. The
  // turns are judged on the plane, so the cuts are those of the flat L, and the cut point is
  // found on the plane; the polygon's own vertices are kept as given.
  Polygon wobbly = {{0, 0, 1}, {0, 2, 1.5f}, {1, 2, 0.5f}, {1, 1, 1}, {2, 1, 2}, {2, 0, 0}};
  auto pieces = PolygonSplit::SplitPolygon(wobbly, kUp);
  ASSERT_EQ(pieces.size(), 2u);
  ExpectEqualPolygon(pieces[0], {{1, 1, 1}, {2, 1, 2}, {2, 0, 0}, {1, 0, 1}});
  ExpectEqualPolygon(pieces[1], {{0, 0, 1}, {0, 2, 1.5f}, {1, 2, 0.5f}, {1, 0, 1}});
}

struct Shape {
  const char* name;
  Polygon points;
};

TEST(PolygonSplitTest, PiecesAreConvexInsideAndCoverTheAreaExactly) {
  const std::vector<Shape> shapes = {
      {"square", Xy({{0, 0}, {0, 3}, {3, 3}, {3, 0}})},
      {"L", Xy({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}})},
      {"U", Xy({{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}})},
      {"T", Xy({{0, 2}, {0, 3}, {3, 3}, {3, 2}, {2, 2}, {2, 0}, {1, 0}, {1, 2}})},
      {"comb", Xy({{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 1}, {4, 1}, {4, 3}, {5, 3}, {5, 0}})},
      {"arrow", Xy({{0, 0}, {2, 4}, {4, 0}, {2, 1}})},
      {"footprint", Xy({{0, 0}, {0, 4}, {2, 4}, {2, 3}, {4, 3}, {4, 4}, {6, 4}, {6, 0}, {4, 0}, {4, 1}, {2, 1}, {2, 0}})},
      {"with collinear", Xy({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1.5f, 1}, {2, 1}, {2, 0}, {1, 0}})},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto pieces = PolygonSplit::SplitPolygon(shape.points, kUp);
    ASSERT_FALSE(pieces.empty());
    double total = 0;
    for (const auto& piece : pieces) {
      EXPECT_GE(piece.size(), 3u);
      EXPECT_TRUE(Convex(piece));
      for (const Vector3& v : piece) EXPECT_TRUE(Covers(shape.points, v)) << v.ToString();
      // Each piece's centroid lies inside the polygon too.
      Vector3 mid;
      for (const Vector3& v : piece) mid += v;
      EXPECT_TRUE(Covers(shape.points, mid / static_cast<float>(piece.size())));
      EXPECT_LT(Area(piece), 0.0) << "every piece keeps the polygon's orientation";
      total += Area(piece);
    }
    EXPECT_NEAR(total, Area(shape.points), 1e-4);
  }
}

TEST(PolygonSplitTest, DegenerateInputEndsAndKeepsNoArea) {
  const std::vector<Shape> shapes = {
      {"empty", {}},
      {"one point", Xy({{1, 1}})},
      {"two points", Xy({{0, 0}, {1, 1}})},
      {"all repeated", Xy({{1, 1}, {1, 1}, {1, 1}, {1, 1}})},
      {"collinear", Xy({{0, 0}, {1, 0}, {2, 0}, {3, 0}})},
      {"there and back", Xy({{0, 0}, {0, 2}, {0, 1}, {0, 3}})},
      {"bow tie", Xy({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
      {"counter-clockwise", Xy({{0, 0}, {1, 0}, {1, 1}, {0, 1}})},
      {"self-touching", Xy({{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}, {1, 1}})},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto pieces = PolygonSplit::SplitPolygon(shape.points, kUp);
    EXPECT_FALSE(pieces.empty()) << "the remainder is always returned";
    size_t vertices = 0;
    for (const auto& piece : pieces) vertices += piece.size();
    EXPECT_LE(vertices, 4 * shape.points.size() + 4) << "bounded work gives bounded output";
  }
  EXPECT_NEAR(Area(PolygonSplit::SplitPolygon(Xy({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), kUp).back()), 0.0, 1e-9);
}

TEST(PolygonSplitTest, IntersectionOfRayAndEdges) {
  const Plane plane(kUp, Vector3::zero);
  const Polygon l = Xy({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
  auto [edge, point] = PolygonSplit::GetIntersectIndex(l, {1, 2, 0}, {1, 1, 0}, plane);
  EXPECT_EQ(edge, 5);
  EXPECT_EQ(point, Vector3(1, 0, 0));
  auto [none, zero] = PolygonSplit::GetIntersectIndex(Xy({{0, 0}, {0, 1}}), {0, 0, 0}, {0, 1, 0}, plane);
  EXPECT_EQ(none, -1);
  EXPECT_EQ(zero, Vector3::zero);

  Vector3 x;
  EXPECT_TRUE(PolygonSplit::LineLineIntersection({{0, 0, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 0, 0}}, x));
  EXPECT_EQ(x, Vector3(1, 1, 0));
  EXPECT_FALSE(PolygonSplit::LineLineIntersection({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}, x)) << "parallel";
  EXPECT_FALSE(PolygonSplit::LineLineIntersection({{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}, x)) << "antiparallel";
  EXPECT_EQ(x, Vector3::zero);
  EXPECT_FALSE(PolygonSplit::LineLineIntersection({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1}, {0, 2, 1}}, x)) << "skew";
}

TEST(PolygonSplitTest, ReflexCornerWhoseCutEndsOnAnEdgeGoingAway) {
  // The cut from (2, 4) ends at (1.5, 5) on the edge (0, 6)-(6, 2), whose far end lies behind
  // the cut's direction; the split still finds it.
  const Polygon p = Xy({{2, 4}, {0, 6}, {6, 2}, {5, 0}, {3, 2}});
  auto pieces = PolygonSplit::SplitPolygon(p, kUp);
  ASSERT_EQ(pieces.size(), 2u);
  double total = 0;
  bool cutPointSeen = false;
  for (const auto& piece : pieces) {
    EXPECT_TRUE(Convex(piece));
    total += Area(piece);
    for (const Vector3& v : piece) cutPointSeen = cutPointSeen || v == Vector3(1.5f, 5.f, 0.f);
  }
  EXPECT_TRUE(cutPointSeen);
  EXPECT_NEAR(total, Area(p), 1e-4);
}

// Twice the signed area of the triangle a, b, c in the xy plane.
double Turn(Vector3 a, Vector3 b, Vector3 c) {
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool SegmentsCross(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  const double d1 = Turn(c, d, a), d2 = Turn(c, d, b), d3 = Turn(a, b, c), d4 = Turn(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  // Touching counts as crossing: the generator wants clear simple polygons.
  return SegmentDistance(a, c, d) < 1e-3 || SegmentDistance(b, c, d) < 1e-3 || SegmentDistance(c, a, b) < 1e-3 ||
         SegmentDistance(d, a, b) < 1e-3;
}

// Simple: no two non-adjacent edges meet, and every vertex is clear of the other edges.
bool Simple(const Polygon& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) {
        if (n > 3 && std::fabs(Turn(p[i], p[(i + 1) % n], p[(i + 2) % n])) < 1e-6) return false;
        continue;
      }
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  return true;
}

bool IsReflex(const Polygon& p, size_t i) {
  const size_t n = p.size();
  return Turn(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) > 1e-9;  // clockwise polygon: a left turn is reflex
}

bool OnSomeEdge(const Polygon& p, Vector3 v) {
  for (size_t i = 0; i < p.size(); ++i)
    if (SegmentDistance(v, p[i], p[(i + 1) % p.size()]) < 1e-3) return true;
  return false;
}

// Random simple clockwise polygons: stars (vertices at random angles and radii around a centre)
// and free polygons of a few random points.
Polygon RandomPolygon(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  for (;;) {
    Polygon p;
    if (kind == 0) {
      const int n = std::uniform_int_distribution<int>(3, 32)(rng);
      std::vector<float> angles(n);
      for (float& a : angles) a = unit(rng) * 6.2831853f;
      std::sort(angles.begin(), angles.end(), std::greater<>());
      for (float a : angles) {
        const float r = 1.f + 9.f * unit(rng);
        p.push_back({r * std::cos(a), r * std::sin(a), 0.f});
      }
    } else {
      const int n = std::uniform_int_distribution<int>(4, 7)(rng);
      for (int i = 0; i < n; ++i) p.push_back({10.f * unit(rng), 10.f * unit(rng), 0.f});
    }
    // Only the clockwise order has a defined split; a polygon the other way round is reversed.
    if (Area(p) > 0) std::reverse(p.begin(), p.end());
    if (std::fabs(Area(p)) > 1e-2 && Simple(p)) return p;
  }
}

TEST(PolygonSplitTest, RandomSimplePolygonsSplitIntoConvexPiecesThatTileThem) {
  std::mt19937 rng(20261228);
  int failures = 0;
  for (int round = 0; round < 3000 && failures < 5; ++round) {
    const Polygon p = RandomPolygon(rng, round % 2);
    size_t reflex = 0;
    for (size_t i = 0; i < p.size(); ++i) reflex += IsReflex(p, i);
    auto pieces = PolygonSplit::SplitPolygon(p, kUp);
    std::string why;
    double total = 0;
    for (const auto& piece : pieces) {
      if (piece.size() < 3) why += "a piece of fewer than three vertices; ";
      if (!Convex(piece)) why += "a non-convex piece; ";
      if (Area(piece) >= 0) why += "a piece turned round; ";
      total += Area(piece);
      for (const Vector3& v : piece) {
        const bool original = std::find(p.begin(), p.end(), v) != p.end();
        bool cutPoint = OnSomeEdge(p, v);
        for (const auto& other : pieces)
          if (&other != &piece && OnSomeEdge(other, v)) cutPoint = true;
        if (!original && !cutPoint) why += "a vertex neither the polygon's nor on a cut; ";
      }
    }
    if (std::fabs(total - Area(p)) > 1e-4 * (1 + std::fabs(Area(p)))) why += "areas do not add up; ";
    // Each cut clears one reflex vertex for good, so there are at most reflex + 1 pieces.
    if (pieces.size() > reflex + 1) why += "more pieces than cuts allow; ";
    if (!why.empty()) {
      ++failures;
      std::string text;
      for (const Vector3& v : p) text += "{" + std::to_string(v.x) + "f, " + std::to_string(v.y) + "f}, ";
      ADD_FAILURE() << why << "polygon: " << text;
    }
  }
}

}  // namespace
}  // namespace Halvorn::City
