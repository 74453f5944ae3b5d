/*
 * Builds scene objects around a Transform, hands their ownership to the active scene or to the
 * caller, and adds and looks up components. Components added by type name or by the template
 * overload both end in Attach, which links the component to its object before Lifecycle may call
 * into it. Activity changes are only recorded here; Lifecycle works out their effect on the
 * hierarchy.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/SceneManager.h"

namespace Engine {

GameObject::GameObject(const std::string& objectName) {
  name = objectName;
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  t->name = objectName;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

// Popping from the back stops at one entry because components_[0] is the Transform, so it still
// exists while the other components are destroyed.
GameObject::~GameObject() {
  // Children first, then components last-added first, the Transform last.
  transform_->children_.clear();
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

Ref<GameObject> GameObject::Create(const std::string& objectName) {
  std::unique_ptr<GameObject> go(new GameObject(objectName));
  GameObject* raw = go.get();
  // Set directly, without Lifecycle, since only the Transform is attached at this point.
  raw->activeInHierarchy_ = true;
  SceneManager::GetActiveScene().roots_.push_back(std::move(go));
  return Ref<GameObject>(raw);
}

std::unique_ptr<GameObject> GameObject::CreateDetached(const std::string& objectName) {
  std::unique_ptr<GameObject> go(new GameObject(objectName));
  go->detached_ = true;
  return go;
}

GameObject* GameObject::Find(const std::string& objectName) { return SceneManager::GetActiveScene().Find(objectName); }

GameObject* GameObject::FindWithTag(const std::string& tag) {
  return SceneManager::GetActiveScene().FindFirst([&](const GameObject& go) { return go.tag == tag; });
}

void GameObject::SetActive(bool value) {
  // Setting the current value again does nothing, and an object on its way out can't be switched
  // any more.
  if (activeSelf_ == value || destroying_ || IsDestroyed()) return;
  activeSelf_ = value;
  Lifecycle::Scope scope;
  Lifecycle::Refresh(*this);
}

// Climbs to the root because CreateDetached marks only the object it makes; a child placed under a
// template is detached through that root.
bool GameObject::isDetached() const {
  const GameObject* root = this;
  while (root->transform_->parent_) root = root->transform_->parent_->gameObject_;
  return root->detached_;
}

// Takes ownership even when it refuses: the component is then destroyed on return. The back
// pointer and name are set before Sync, because Awake may run inside it and use them.
Ref<Component> GameObject::Attach(std::unique_ptr<Component> component) {
  if (destroying_ || IsDestroyed()) {
    EngineLog::LogError("AddComponent: '" + name + "' is being destroyed");
    return {};
  }
  Component* raw = component.get();
  raw->gameObject_ = this;
  raw->name = name;
  components_.push_back(std::move(component));
  Lifecycle::Scope scope;
  Lifecycle::Sync(*raw);
  return Ref<Component>(raw);  // empty if its Awake destroyed it
}

Ref<Component> GameObject::AddComponent(const std::string& typeName) {
  std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
  if (!c) {
    EngineLog::LogError("AddComponent: no component type is registered as '" + typeName + "'");
    return {};
  }
  return Attach(std::move(c));
}

// Unlike AddComponent, an unregistered name gives null without an error log.
Component* GameObject::GetComponent(const std::string& typeName) const {
  const ComponentRegistry::Entry* entry = ComponentRegistry::Find(typeName);
  if (!entry) return nullptr;
  for (auto& c : components_)
    if (entry->isA(*c)) return c.get();
  return nullptr;
}

std::vector<Component*> GameObject::GetAllComponents() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (auto& c : components_) out.push_back(c.get());
  return out;
}

// Returns a copy of the child list, so a caller can walk it while children are added or moved. The
// pointers keep no child alive.
std::vector<GameObject*> GameObject::ChildObjects() const {
  std::vector<GameObject*> out;
  out.reserve(transform_->children_.size());
  for (auto& c : transform_->children_) out.push_back(c.get());
  return out;
}

GameObject* GameObject::ParentObject() const {
  return transform_->parent_ ? transform_->parent_->gameObject_ : nullptr;
}

}  // namespace Engine
