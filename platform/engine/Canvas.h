#pragma once
// The root of engine UI graphics: its sorting layer and order rank what it draws (and what its
// graphics are hit by) against renderers and other canvases. Main thread only.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SortingLayer.h"

namespace Engine::UI {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(const std::string& name) {
    sortingLayerName_ = name;
    sortingLayerID_ = SortingLayer::NameToID(name);
  }
  int sortingLayerID() const { return sortingLayerID_; }
  // Whether it sets its own order (a nested canvas that does not follows its parent's).
  bool overrideSorting = false;

  // Lays out every text element now, as the engine does before drawing.
  static void ForceUpdateCanvases();

 private:
  std::string sortingLayerName_ = "Default";
  int sortingLayerID_ = 0;
};

}  // namespace Engine::UI
