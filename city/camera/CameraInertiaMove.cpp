/*
 * Connects a camera mover to the glide component beside it: moves are reported to the mover as
 * they happen, a touch start clears its glide, and a touch end starts one with the settings held
 * at that moment.
 */
#include "city/camera/CameraInertiaMove.h"

#include "city/camera/CameraFields.h"
#include "platform/engine/GameObject.h"

namespace Halvorn::City {

using Engine::Vector3;

void CameraInertiaMove::Awake() {
  CameraMoveBase::Awake();
  mover = gameObject()->GetComponent<CameraInertiaMover>();
  if (!mover) mover = gameObject()->AddComponent<CameraInertiaMover>();
}

void CameraInertiaMove::SetFields(const nlohmann::json& fields) {
  ReadField(fields, "decelerationRate", decelerationRate);
  ReadField(fields, "distanceRatio", distanceRatio);
  ReadField(fields, "logPadding", logPadding);
  ReadField(fields, "useTween", useTween);
}

void CameraInertiaMove::MoveCamByScreenDelta(Vector3 v) {
  if (v == Vector3::zero) return;
  // The base takes a screen delta while the glide needs world units, so the movement is measured
  // as the position after minus the position before.
  Vector3 p0 = cameraPosition();
  CameraMoveBase::MoveCamByScreenDelta(v);
  Vector3 p1 = cameraPosition();
  if (mover) mover->AddDeltaVector(p1 - p0);
}

void CameraInertiaMove::OnTouchStart() {
  if (mover) mover->ClearTween();
}

void CameraInertiaMove::OnTouchEnd() {
  if (mover) mover->StartTween(decelerationRate, distanceRatio, logPadding, useTween);
}

}  // namespace Halvorn::City
