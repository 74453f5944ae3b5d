/*
 * Rebuilds a wall's list of parts from its direct children on Awake and on each child change;
 * UpdateInEditor then turns the listed parts to the wall's direction. A part is laid out again
 * only when its direction differs from the wall's.
 */
#include "city/grid/Wall.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {

void WallPart::SetPosition() {
  transform()->SetLocalPosition(direction == WallDirection::Vertical ? Engine::Vector3(distance, 0.f, 0.f)
                                                                     : Engine::Vector3(0.f, 0.f, distance));
}

void WallPart::SetRotation() { transform()->SetEulerAngles({45.f, -45.f, 0.f}); }

void Wall::AddWallPart() {
  parts.clear();
  Engine::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    Engine::GameObject* child = t->GetChild(i)->gameObject();
    WallPart* part = child->GetComponent<WallPart>();
    if (!part) part = child->AddComponent<WallPart>().Get();
    if (!part) continue;
    if (std::none_of(parts.begin(), parts.end(), [&](const Engine::Ref<WallPart>& p) { return p.Get() == part; }))
      parts.emplace_back(part);
  }
}

void Wall::UpdateInEditor() {
  for (auto& part : parts) {
    if (!part || part->direction == direction) continue;
    // The direction is stored before SetPosition runs, because SetPosition reads it to choose the
    // x or z axis.
    part->direction = direction;
    part->SetPosition();
    part->SetRotation();
  }
}

}  // namespace Halvorn::City
