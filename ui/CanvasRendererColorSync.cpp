/*
 * Copies the colour on every Update, or does nothing while either graphic is unset.
 */
#include "ui/CanvasRendererColorSync.h"

void CanvasRendererColorSync::Update() {
  if (!target || !graphic) return;
  graphic->canvasRenderer()->SetColor(target->canvasRenderer()->GetColor());
}
