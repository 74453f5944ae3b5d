#pragma once
// A renderer of a skinned mesh. The CPU renderer has no bones and does not draw it: it carries
// its mesh and its materials, which the framework feeds.
#include <memory>

#include "platform/engine/Renderer.h"
#include "platform/render/Mesh.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace Engine
