/*
 * Copies layer_name and layer to the object's canvas once, at Start.
 */
#include "ui/SetRenderOrderCanvas.h"

#include "platform/engine/Canvas.h"

void SetRenderOrderCanvas::Start() {
  auto* canvas = GetComponent<Engine::UI::Canvas>();
  if (!canvas) return;
  canvas->SetSortingLayerName(layer_name);
  canvas->sortingOrder = layer;
}
