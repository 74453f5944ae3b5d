#pragma once
// Gives its object's mesh and particle renderers their own copies of their materials when made, so
// later material changes affect this object alone.
#include "platform/engine/Component.h"

class CopyMeshRenderMaterial : public Engine::Component {
 protected:
  void Awake() override;
};
