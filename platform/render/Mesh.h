#pragma once
// Triangle mesh data: vertex positions, colours, two texture-coordinate sets and the triangle
// index list (submesh 0).
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class Mesh : public Asset {
  HALVORN_ASSET_TYPE(Mesh, Asset)

 public:
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<Vector2> uv2;
  std::vector<int> triangles;
  // One per vertex, or empty for white.
  std::vector<Color> colors;

  void SetVertices(std::vector<Vector3> v) { vertices = std::move(v); }
  void SetTriangles(std::vector<int> t, int /*submesh*/) { triangles = std::move(t); }
  // The box around the vertices (empty at the origin for none).
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

 private:
  Bounds bounds_;
};

}  // namespace Engine
