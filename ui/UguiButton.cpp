/*
 * Times a press across pointer events and frames; holdFlag is true only while a hold may still
 * fire.
 */
#include "ui/UguiButton.h"

#include "platform/engine/Time.h"

namespace {
float RealNow() { return static_cast<float>(Engine::Time::realtimeSinceStartup); }
}  // namespace

void UguiButton::OnPointerDown(Engine::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  holdFlag = true;
  elapseTime = 0.f;
  pressTime = RealNow();
}

void UguiButton::Update() {
  if (!holdFlag) return;
  elapseTime = RealNow() - pressTime;
  if (elapseTime >= holdTime) {
    onHold.Invoke();
    EndHold();
  }
}

// Released anywhere: the hold ends; a click follows only over the button.
void UguiButton::OnPointerUp(Engine::PointerEventData&) { EndHold(); }

void UguiButton::OnPointerClick(Engine::PointerEventData& eventData) {
  // EndHold leaves pressTime alone, so a click arriving after onHold fired is still measured from
  // the press and raises onHoldUp.
  if (RealNow() - pressTime < holdTime)
    Button::OnPointerClick(eventData);
  else
    onHoldUp.Invoke();
  EndHold();
}
