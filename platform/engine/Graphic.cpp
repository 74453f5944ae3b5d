/*
 * Gives UI graphics their screen rectangle, canvas and renderer, and decides whether a screen
 * point counts as a hit. Image refines that test by mapping the point through screenRect to a
 * texel of its sprite.
 */
#include "platform/engine/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Canvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"

namespace Engine::UI {

CanvasRenderer* Graphic::canvasRenderer() {
  if (auto* r = GetComponent<CanvasRenderer>()) return r;
  return gameObject() ? gameObject()->AddComponent<CanvasRenderer>().Get() : nullptr;
}

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

Rect Graphic::screenRect() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  const Vector2 size = rt ? rt->sizeDelta : Vector2();
  const Vector3 p = transform()->position();
  // A 100 by 40 graphic at (200, 100) starts at (150, 80).
  return Rect(p.x - size.x * 0.5f, p.y - size.y * 0.5f, size.x, size.y);
}

bool Graphic::IsRaycastLocationValid(Vector2, Camera*) { return true; }

bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera*) {
  // Without a positive threshold or a texture the whole rectangle is hit.
  if (alphaHitTestMinimumThreshold <= 0.f || !sprite_ || !sprite_->texture()) return true;
  if (alphaHitTestMinimumThreshold > 1.f) return false;
  const Rect r = screenRect();
  if (r.width <= 0.f || r.height <= 0.f) return false;
  // The point's place in the sprite's own rectangle on its texture.
  const Rect& s = sprite_->rect();
  // With s.x 32 and s.width 64, the middle (u 0.5) reads column 64. The right edge (u 1) gives 96,
  // which the clamp turns into 95 on a 96-wide texture.
  const float u = (screenPoint.x - r.x) / r.width, v = (screenPoint.y - r.y) / r.height;
  const int x = std::clamp(static_cast<int>(std::floor(s.x + u * s.width)), 0, sprite_->texture()->width() - 1);
  const int y = std::clamp(static_cast<int>(std::floor(s.y + v * s.height)), 0, sprite_->texture()->height() - 1);
  return sprite_->texture()->GetPixel(x, y).a >= alphaHitTestMinimumThreshold;
}

}  // namespace Engine::UI
