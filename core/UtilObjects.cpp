// Util: scene objects, materials, sprites, the physics ray and the input queries Lua uses.
#include "core/UtilObjects.h"

#include "platform/engine/Input.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Sprite.h"

namespace Halvorn {

namespace {

// Hands the same pointer back, so a lookup can follow in one expression. The operation ends up in
// the message, as in "Util.Child: no object".
Engine::Transform* Required(Engine::Transform* t, const char* operation) {
  if (!t) throw std::invalid_argument(std::string("Util.") + operation + ": no object");
  return t;
}

// A subnode that isn't found gives null; the exceptions of Child and Peer are kept for a missing
// starting object or parent.
Engine::GameObject* At(Engine::Transform* below, const std::string& subnode) {
  Engine::Transform* t = below->Find(subnode);
  return t ? t->gameObject() : nullptr;
}

// The search starts at the parent, so the subnode path is relative to it and may also name the
// object itself. A root object has no peers and throws.
Engine::GameObject* PeerOf(Engine::Transform* go, const std::string& subnode) {
  Engine::Transform* parent = Required(go, "Peer")->parent();
  if (!parent) throw std::invalid_argument("Util.Peer: " + go->gameObject()->name + " has no parent");
  return At(parent, subnode);
}

}  // namespace

Engine::GameObject* Util::Child(Engine::GameObject* go, const std::string& subnode) {
  // A null object goes on as a null transform, so Required reports it just as for the other
  // overload.
  return Child(go ? go->transform() : nullptr, subnode);
}

Engine::GameObject* Util::Child(Engine::Transform* go, const std::string& subnode) {
  return At(Required(go, "Child"), subnode);
}

Engine::GameObject* Util::Peer(Engine::GameObject* go, const std::string& subnode) {
  return PeerOf(go ? go->transform() : nullptr, subnode);
}

Engine::GameObject* Util::Peer(Engine::Transform* go, const std::string& subnode) { return PeerOf(go, subnode); }

void Util::ClearChild(Engine::Transform* go) {
  if (!go) return;
  // Counting down keeps the remaining indices valid whether or not Destroy takes a child out of
  // the list at once.
  for (int i = go->childCount() - 1; i >= 0; --i) Engine::Object::Destroy(go->GetChild(i)->gameObject());
}

void Util::SetObjLayer(Engine::GameObject* obj, int32_t layer) {
  if (!obj || obj->IsDestroyed()) return;
  for (Engine::Transform* t : obj->GetComponentsInChildren<Engine::Transform>(true)) t->gameObject()->layer = layer;
}

std::shared_ptr<Engine::Material> Util::GetNewMat(const Engine::Material& mat) { return mat.Clone(); }

std::shared_ptr<Engine::Sprite> Util::SpriteCreate(const std::shared_ptr<Engine::Texture2D>& texture, Engine::Rect rect,
                                                   Engine::Vector2 pivot) {
  if (!texture) throw std::invalid_argument("Util.SpriteCreate: no texture");
  // Edges may touch the texture's border: at width 256, x 200 with width 56 passes and width 57
  // throws. An empty rectangle inside passes too.
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x + rect.width > texture->width() ||
      rect.y + rect.height > texture->height())
    throw std::invalid_argument("Util.SpriteCreate: the rectangle lies outside the " + std::to_string(texture->width()) +
                                "x" + std::to_string(texture->height()) + " texture");
  return Engine::Sprite::Create(texture, rect, pivot, 100.f);
}

Engine::RaycastHit Util::RaycastLine(Engine::Vector3 worldPosition, Engine::Vector3 direction) {
  Engine::RaycastHit hit;
  // The return value of Raycast isn't passed on, so callers must tell a miss from the hit's own
  // contents.
  Engine::Physics::Raycast(worldPosition, direction, hit, Engine::Mathf::Infinity, Engine::Physics::DefaultRaycastLayers);
  return hit;
}

// This is the vertical scroll amount, not the movement of the pointer.
float Util::GetMouseDeltaY() { return Engine::Input::mouseScrollDelta().y; }

void Util::SetMultiTouchEnabled(bool value) { Engine::Input::multiTouchEnabled = value; }

}  // namespace Halvorn
