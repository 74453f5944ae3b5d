/*
 * Turns mouse or single-finger input into camera pans. Start picks one of the two checks, and
 * Update runs it each frame. A press anchors lastTerrainPos, each later move shifts the camera by
 * the change in ground point and re-anchors, and the release calls the inherited OnTouchEnd to
 * start the glide.
 */
#include "city/camera/CameraDirectMove.h"

#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {

using Engine::Input;
using Engine::TouchPhase;
using Engine::Vector3;

void CameraDirectMove::Start() {
  if (Input::touchSupported)
    moveCheck = [this] { CheckTouchMove(); };
  else
    moveCheck = [this] { CheckMouseMove(); };
}

void CameraDirectMove::Update() {
  if (moveCheck) moveCheck();
}

std::optional<Vector3> CameraDirectMove::GetTerrainPos(Vector3 s) {
  if (!cam) return std::nullopt;
  Engine::Transform* t = cam->transform();
  Vector3 kept = t->position();
  // The camera stands at camRayPos only while the ray is built, then goes back. A stored ground
  // point thus stays comparable with a new one after the drag has moved the camera.
  t->SetPosition(camRayPos);
  Engine::Ray ray = cam->ScreenPointToRay(s);
  t->SetPosition(kept);
  float enter = 0.f;
  if (!terrainPlane.Raycast(ray, enter)) return std::nullopt;  // parallel, or not ahead
  Vector3 p = ray.GetPoint(enter);
  if (!IsFinite(p)) return std::nullopt;
  return p;
}

void CameraDirectMove::OnTouchStart(Vector3 s) { OnTouchStart(s, 0); }

void CameraDirectMove::OnTouchStart(Vector3 s, int32_t fingerId) {
  // A new touch stops a running glide and drops the old drag history, even if the touch is then
  // found invalid.
  if (mover) mover->ClearTween();
  lastTerrainPos = GetTerrainPos(s);
  if (lastTerrainPos) {
    invalidTouch = false;
    if (touchInvalidHandler) invalidTouch = touchInvalidHandler(fingerId, Engine::Vector2(s.x, s.y));
  } else {
    invalidTouch = true;
  }
  JustEnabled = false;
}

void CameraDirectMove::OnTouchMove(Vector3 s) {
  std::optional<Vector3> p = GetTerrainPos(s);
  // Off the ground the old anchor stays, so the drag resumes from it at the next valid point.
  if (!p) return;
  if (lastTerrainPos && *lastTerrainPos == *p) return;
  // Old minus new: a finger going from ground x = 2 to x = 5 moves the camera by -3, which keeps
  // the ground under it.
  if (lastTerrainPos) MoveCamByScreenDelta(*lastTerrainPos - *p);
  lastTerrainPos = p;
}

void CameraDirectMove::MoveCamByScreenDelta(Vector3 v) {
  if (!cam || !IsFinite(v)) return;
  PlaceCamera(cameraPosition() + v);
  if (mover) mover->AddDeltaVector(v);
}

void CameraDirectMove::CheckMouseMove() {
  if (Input::GetMouseButtonDown(0) || JustEnabled) {
    OnTouchStart(Input::mousePosition());
    return;
  }
  if (invalidTouch) return;
  if (Input::GetMouseButton(0)) {
    OnTouchMove(Input::mousePosition());
    return;
  }
  if (Input::GetMouseButtonUp(0)) OnTouchEnd();
}

void CameraDirectMove::CheckTouchMove() {
  if (Input::touchCount() != 1) {
    // With no finger or several, the next single touch must anchor afresh; otherwise the finger
    // left after a pinch would jump the camera from a stale anchor.
    JustEnabled = true;
    return;
  }
  Engine::Touch t = Input::GetTouch(0);
  Vector3 s(t.position.x, t.position.y, 0.f);
  if (t.phase == TouchPhase::Began || JustEnabled) {
    OnTouchStart(s, t.fingerId);
    return;
  }
  if (invalidTouch) return;
  if (t.phase == TouchPhase::Moved)
    OnTouchMove(s);
  else if (t.phase == TouchPhase::Ended)
    OnTouchEnd();
}

}  // namespace Halvorn::City
