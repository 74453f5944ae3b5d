/*
 * Copies both fields to the renderer once, at Start.
 */
#include "ui/SetRenderOrder.h"

#include "platform/engine/Renderer.h"

void SetRenderOrder::Start() {
  auto* r = GetComponent<Engine::Renderer>();
  if (!r) return;
  r->sortingOrder = sort;
  r->SetSortingLayerName(layer_name);
}
