#pragma once
// Hands its mesh to the mesh renderer on the same object.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace Engine {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

}  // namespace Engine
