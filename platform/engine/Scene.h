#pragma once
// The scene: its root objects, which it owns, in sibling order. Objects marked DontDestroyOnLoad
// are roots of it too and survive SceneManager::LoadScene. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
 public:
  const std::string& name() const { return name_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // The root objects now, in order (valid until the next destroy takes effect).
  std::vector<GameObject*> GetRootGameObjects() const;
  // As GameObject::Find.
  GameObject* Find(const std::string& name) const;
  // The first active object, depth first from the roots, for which `match` holds.
  GameObject* FindFirst(const std::function<bool(const GameObject&)>& match) const;

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Object;
  friend class Lifecycle;

  std::string name_ = "Main";
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace Engine
