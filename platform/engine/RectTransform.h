#pragma once
// The rectangle of a UI object. In this stand-in it sits beside the object's Transform (which
// keeps the placement) and holds the rectangle's size delta: its size minus the size its anchors
// span.
#include "platform/engine/GameObject.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"

namespace Engine {

class RectTransform : public Component {
 public:
  Vector2 sizeDelta;
  // Its pivot's place relative to its anchors.
  Vector2 anchoredPosition;
  // Its own rectangle around the pivot (here: the size delta, centred).
  Rect rect() const { return Rect(-sizeDelta.x * 0.5f, -sizeDelta.y * 0.5f, sizeDelta.x, sizeDelta.y); }
  // Resizes and sets the transform's changed flag, which watchers of a layout read.
  void SetSizeDelta(Vector2 value);
};

inline void RectTransform::SetSizeDelta(Vector2 value) {
  sizeDelta = value;
  if (Transform* t = transform()) t->hasChanged = true;
}

}  // namespace Engine
