#pragma once
// The engine's UI button: a click (a release over the button that took the press) raises onClick
// while it is interactable.
#include "platform/engine/Component.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/UnityEvent.h"

namespace Engine::UI {

class Button : public Component, public EventSystems::IPointerDownHandler, public EventSystems::IPointerClickHandler {
 public:
  bool interactable = true;
  Events::UnityEvent onClick;

  // Whether the pointer is down on it now.
  bool isPressed() const { return pressed_; }
  void OnPointerDown(PointerEventData&) override {
    if (interactable) pressed_ = true;
  }
  void OnPointerClick(PointerEventData&) override {
    pressed_ = false;
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
  }

 private:
  bool pressed_ = false;
};

}  // namespace Engine::UI
