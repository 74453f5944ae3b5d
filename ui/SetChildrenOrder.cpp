/*
 * Applies layer_name once, at Start, to the renderers found then.
 */
#include "ui/SetChildrenOrder.h"

#include "platform/engine/Renderer.h"

void SetChildrenOrder::Start() {
  for (Engine::Renderer* r : gameObject()->GetComponentsInChildren<Engine::Renderer>()) r->SetSortingLayerName(layer_name);
}
