/*
 * Shifts the renderers once, at Start, along the camera's forward direction at that moment; a
 * later turn of the camera does not shift them again.
 */
#include "ui/CityZdepthOffset.h"

#include <stdexcept>

#include "platform/engine/Renderer.h"

void CityZdepthOffset::Start() {
  Engine::GameObject* cam = Engine::GameObject::Find("CityCamera");
  if (!cam) throw std::logic_error("CityZdepthOffset: no CityCamera in the scene");
  const Engine::Vector3 d = cam->transform()->forward();
  for (Engine::Renderer* r : gameObject()->GetComponentsInChildren<Engine::Renderer>()) {
    Engine::Transform* t = r->transform();
    // Order 5 moves 0.05 units against forward; a negative order moves the other way.
    t->SetPosition(t->position() - d * (static_cast<float>(r->sortingOrder) * 0.01f));
  }
}
