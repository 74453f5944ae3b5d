#pragma once
// Base of the components that draw something: the material they share with every other user of
// it. The headless engine draws nothing; renderers carry what the framework sets on them.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/SortingLayer.h"

namespace Engine {

class Renderer : public Component {
 public:
  // Shared: changing it changes every renderer that uses the same material.
  std::shared_ptr<Material> sharedMaterial;

  // The renderer's own copy of its shared material, made on the first read (and again after a new
  // shared material is set); from then on it is the shared material of this renderer alone.
  std::shared_ptr<Material> material() {
    if (sharedMaterial && sharedMaterial != instance_) {
      instance_ = sharedMaterial->Clone();
      sharedMaterial = instance_;
    }
    return sharedMaterial;
  }
  // Every material slot through material(); the headless renderer has one slot.
  std::vector<std::shared_ptr<Material>> materials() {
    auto m = material();
    return m ? std::vector<std::shared_ptr<Material>>{m} : std::vector<std::shared_ptr<Material>>{};
  }

  // Draw order: by sorting layer, then by order within the layer (lower first).
  int sortingOrder = 0;
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  // Takes the layer's id from the sorting-layer table (0 for an unknown name).
  void SetSortingLayerName(const std::string& name) {
    sortingLayerName_ = name;
    sortingLayerID_ = SortingLayer::NameToID(name);
  }
  int sortingLayerID() const { return sortingLayerID_; }
  void SetSortingLayerID(int id) {
    sortingLayerID_ = id;
    sortingLayerName_ = SortingLayer::IDToName(id);
  }

 private:
  std::shared_ptr<Material> instance_;
  std::string sortingLayerName_ = "Default";
  int sortingLayerID_ = 0;
};

}  // namespace Engine
