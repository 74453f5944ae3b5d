#pragma once
// A press-and-hold button: holding it for holdTime raises onHold; a release over it raises the
// click before holdTime and onHoldUp after. A release away from it ends the hold. Both ends of
// the timing read real time, so a frozen game clock does not stop a hold.
#include "platform/engine/Button.h"
#include "platform/engine/UnityEvent.h"

class UguiButton : public Engine::UI::Button, public Engine::EventSystems::IPointerUpHandler {
 public:
  float holdTime = 0.5f;
  float elapseTime = 0.f;
  bool holdFlag = false;
  Engine::Events::UnityEvent onHold;
  Engine::Events::UnityEvent onHoldUp;
  float pressTime = 0.f;  // real seconds since start-up at the press

  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;

 protected:
  void Update() override;

 private:
  void EndHold() {
    holdFlag = false;
    elapseTime = 0.f;
  }
};
