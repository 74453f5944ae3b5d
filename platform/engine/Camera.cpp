/*
 * Finds the main camera and converts points between world and screen space. The matrices and
 * conversions are computed anew from the transform, the public fields and the screen size on each
 * call, so changes to these take effect at once. WorldToScreenPoint goes through the matrices,
 * while ScreenToWorldPoint undoes the same steps by hand; a change to one must be mirrored in the
 * other.
 */
#include "platform/engine/Camera.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"

namespace Engine {

Camera* Camera::main() {
  for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
    for (Camera* c : root->GetComponentsInChildren<Camera>())
      if (c->isActiveAndEnabled() && c->gameObject()->CompareTag(MainCameraTag)) return c;
  return nullptr;
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.width / r.height;  // NaN or infinite for an empty viewport
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // The camera's own space with z flipped, so that it looks down -z.
  const Transform* t = transform();
  // Uses unit scale, so scaling the camera's object does not distort the view.
  Matrix4x4 world = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
  return Matrix4x4::Scale({1.f, 1.f, -1.f}) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector3 ndc = projectionMatrix().MultiplyPoint(view);
  Rect r = pixelRect();
  // Maps -1..1 onto the viewport: x = 0 in a 1920 pixel wide viewport starting at 0 lands on 960.
  return {r.x + (ndc.x + 1.f) * 0.5f * r.width, r.y + (ndc.y + 1.f) * 0.5f * r.height, -view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect r = pixelRect();
  float nx = (screen.x - r.x) / r.width * 2.f - 1.f, ny = (screen.y - r.y) / r.height * 2.f - 1.f;
  // The view-space point at depth z whose projection is (nx, ny).
  Vector3 view;
  if (orthographic) {
    view = {nx * orthographicSize * aspect(), ny * orthographicSize, -screen.z};
  } else {
    // Half the view's height at distance 1; multiplying by screen.z gives it at the requested
    // depth.
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    view = {nx * tanHalf * aspect() * screen.z, ny * tanHalf * screen.z, -screen.z};
  }
  const Transform* t = transform();
  // Flips z back, since the transform's own forward is +z while view space looks down -z.
  return t->position() + t->rotation() * Vector3(view.x, view.y, -view.z);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  // Orthographic rays are all parallel to forward; perspective rays spread out from the camera's
  // position.
  Vector3 direction = orthographic ? transform()->forward() : (origin - transform()->position()).normalized();
  return {origin, direction};
}

std::string Camera::ToString() const { return (gameObject() ? gameObject()->name : std::string()) + " (Camera)"; }

}  // namespace Engine
