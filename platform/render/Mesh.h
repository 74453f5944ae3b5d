#pragma once
// Triangle mesh data: vertex positions, two texture-coordinate sets and the triangle index list.
#include <vector>

#include "platform/engine/Asset.h"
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
};

}  // namespace Engine
