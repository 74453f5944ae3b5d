#pragma once
// A scene object: a name, an active switch, a layer and a tag, its Transform and its components.
//
// Ownership: the scene owns its root objects, a parent owns its children, an object owns its
// components. Everything outside holds Ref<T>; the raw pointers that queries return are valid for
// the moment (until the next destroy takes effect). Objects made with CreateDetached live outside
// every scene: they are never active, no step is called on them, and they serve as templates to
// Instantiate from; their creator owns them. Main thread only.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace Engine {

class Transform;

class GameObject : public Object {
 public:
  ~GameObject() override;

  // A new, active root object of the active scene.
  static Ref<GameObject> Create(const std::string& name = "New Game Object");
  // A new object outside every scene (see above).
  static std::unique_ptr<GameObject> CreateDetached(const std::string& name = "New Game Object");

  // The first active object with this name, searching the scene depth first. A name with "/" is a
  // path: "a/b" finds a child "b" of any active "a"; "/a/b" starts at the roots.
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);

  Transform* transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and all its parents, in a scene, and not being destroyed.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switches the object; OnEnable / OnDisable (and Awake on first activation) run down the
  // hierarchy for every object whose activeInHierarchy changes. Deactivation stops routines.
  void SetActive(bool value);

  int layer = 0;
  bool isStatic = false;  // a hint for batching; nothing here reads it
  std::string tag = "Untagged";
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Set by Object::DontDestroyOnLoad.
  bool isDontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  bool isDetached() const;

  // Adds a component. Awake and OnEnable run before it returns when the object is active. Adding to
  // an object being destroyed logs an error and returns an empty Ref (a second Transform does not compile).
  template <class T, class... Args>
  Ref<T> AddComponent(Args&&... args);
  // Through ComponentRegistry; an unknown name logs an error and returns an empty Ref.
  Ref<Component> AddComponent(const std::string& typeName);

  // Components of type T (or derived), in the order added; the Transform comes first.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // By registered type name (derived types match too).
  Component* GetComponent(const std::string& typeName) const;
  // Depth first from this object; inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its parents.
  template <class T>
  T* GetComponentInParent() const;

  // All components, the Transform first.
  std::vector<Component*> GetAllComponents() const;
  int componentCount() const { return static_cast<int>(components_.size()); }

 private:
  friend class Object;
  friend class Component;
  friend class Transform;
  friend class Lifecycle;
  friend class Scene;
  friend class SceneManager;
  friend class FrameDriver;

  explicit GameObject(const std::string& name);
  Ref<Component> Attach(std::unique_ptr<Component> component);
  void MarkObjectDestroyed() { MarkDestroyed(); }
  std::vector<GameObject*> ChildObjects() const;
  GameObject* ParentObject() const;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool detached_ = false;  // a root outside every scene (also while Instantiate builds a copy)
  bool destroying_ = false;
  bool dontDestroyOnLoad_ = false;
};

template <class T, class... Args>
Ref<T> GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  FrameStepsOf::Narrow(*component);
  return Attach(std::move(component)).template As<T>();
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (GameObject* child : ChildObjects()) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->ParentObject())
    if (T* c = o->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace Engine

// Most users of an object use its Transform too.
#include "platform/engine/Transform.h"
