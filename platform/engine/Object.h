#pragma once
// Base of everything the engine stand-in hands out (scene objects, components, assets) and the
// weak handle Ref<T> that the rest of the program holds instead of raw pointers.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

class Object;
class GameObject;
class Transform;
template <class T>
class Ref;

namespace detail {
// Shared between an object and every Ref to it; outlives the object.
struct ObjectControl {
  Object* object = nullptr;  // null once destroyed
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process, never reused; key maps by this, never by address.
  int64_t GetInstanceID() const { return id_; }
  // True once the engine destroyed the object (or is destroying it): it must not be used.
  bool IsDestroyed() const { return control_->object == nullptr; }

  std::string name;

  const std::shared_ptr<detail::ObjectControl>& Control() const { return control_; }

  // Lifetime of scene objects and components (the scene implements these).
  // Destroy: at the end of the frame (or of the first frame `delay` scaled seconds later); the
  // object stays usable until then. Destroying a scene object takes its children and components.
  static void Destroy(Object* obj, float delay = 0.f);
  template <class T>
  static void Destroy(const Ref<T>& obj, float delay = 0.f) { Destroy(static_cast<Object*>(obj.Get()), delay); }
  // At once: OnDisable, then OnDestroy, then every Ref tests false. Assets are destroyed as
  // unloading their bundle does.
  static void DestroyImmediate(Object* obj);
  template <class T>
  static void DestroyImmediate(const Ref<T>& obj) { DestroyImmediate(static_cast<Object*>(obj.Get())); }
  // Keeps a root scene object (or a component's root object) across scene loads.
  static void DontDestroyOnLoad(Object* obj);
  // A copy of the object tree, its root named "<name>(Clone)", at the original's world placement
  // as a root of the scene, or under `parent` (keeping the original's local placement unless
  // `worldPositionStays`). Components are copied through the component registry.
  static Ref<GameObject> Instantiate(const GameObject& original);
  static Ref<GameObject> Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);

 protected:
  // Marks the object dead for every Ref before its members go away.
  void MarkDestroyed() { control_->object = nullptr; }

 private:
  int64_t id_;
  std::shared_ptr<detail::ObjectControl> control_;
};

// A weak handle that tests false once its object is destroyed, like the engine's destroyed-object
// check. Copyable, cheap, safe to keep after the object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) {
    if (obj && !obj->IsDestroyed()) {
      control_ = obj->Control();
      ptr_ = obj;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return control_ && control_->object ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }

  // Dynamic cast to a derived type; empty when the object is gone or of another type.
  template <class U>
  Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  std::shared_ptr<detail::ObjectControl> control_;
  T* ptr_ = nullptr;
};

}  // namespace Engine
