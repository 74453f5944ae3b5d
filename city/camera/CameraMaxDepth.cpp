/*
 * Measures how far the camera is from a configured floor plane and publishes the result through
 * Instance; the measuring happens once, in Awake, so the floor fields must be set before it.
 */
#include "city/camera/CameraMaxDepth.h"

#include <cmath>

#include "city/camera/CameraFields.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"

namespace Halvorn::City {

void CameraMaxDepth::SetFields(const nlohmann::json& fields) {
  ReadField(fields, "FloorPoint", FloorPoint);
  ReadField(fields, "FloorNormal", FloorNormal);
}

void CameraMaxDepth::Awake() {
  Engine::Camera* cam = gameObject()->GetComponent<Engine::Camera>();
  // A missing camera is added, so the ray below has a source.
  if (!cam) cam = gameObject()->AddComponent<Engine::Camera>().Get();
  Floor = Engine::Plane(FloorNormal, FloorPoint);
  Engine::Vector3 centre(static_cast<float>(Engine::Screen::width / 2), static_cast<float>(Engine::Screen::height / 2),
                         0.f);
  Engine::Ray ray = cam->ScreenPointToRay(centre);
  float t = 0.f;
  // Parallel, behind the camera, or a degenerate view: as far as the camera sees.
  MaxDistance = Floor.Raycast(ray, t) && std::isfinite(t) ? t : cam->farClipPlane;
  // Published last, once MaxDistance holds its result.
  Instance = this;
}

}  // namespace Halvorn::City
