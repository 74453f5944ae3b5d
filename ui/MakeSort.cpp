#include "ui/MakeSort.h"

#include <stdexcept>

#include "platform/engine/MeshRenderer.h"

void MakeSort::Start() {
  auto* r = GetComponent<Engine::MeshRenderer>();
  // The engine logs what a step throws and goes on with the frame.
  if (!r) throw std::logic_error("MakeSort: " + gameObject()->name + " has no mesh renderer");
  r->sortingOrder = sort;
  r->SetSortingLayerName(name);
}
