#pragma once
// Base of the engine's UI graphics (image, raw image, text): colour, material, and whether the
// event system's UI raycaster hits it. A graphic covers its RectTransform's size centred on its
// object's position, in screen pixels (the canvases here overlay the screen). Main thread only.
#include <memory>

#include "platform/engine/CanvasRenderer.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"

namespace Engine {
class Camera;
}

namespace Engine::UI {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::white;
  bool raycastTarget = true;

  // None: the default UI material.
  std::shared_ptr<Material> material() const { return material_; }
  virtual void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  // The object's canvas renderer, added on first need as the engine requires one per graphic.
  CanvasRenderer* canvasRenderer();
  // The nearest canvas above (or on) the object; none outside a canvas.
  Canvas* canvas() const;
  Rect screenRect() const;

  // The raycaster's test of a screen point already inside the rectangle: the graphic's own
  // filter. Everything passes by default.
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace Engine::UI
