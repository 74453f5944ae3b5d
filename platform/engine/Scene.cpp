/*
 * Looks up active objects by name, path or predicate, taking the roots in order and each subtree
 * depth first. Find chooses by the slashes in the name: none goes through FindFirst, a lone
 * leading one compares the roots alone, and others go through FindPath. The first hit wins, and a
 * miss gives null.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

GameObject* FindActive(GameObject* go, const std::function<bool(const GameObject&)>& match) {
  // An inactive object ends its branch here, so `match` is never called on it or its descendants.
  if (!go->activeInHierarchy()) return nullptr;
  if (match(*go)) return go;
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (GameObject* found = FindActive(t->GetChild(i)->gameObject(), match)) return found;
  return nullptr;
}

// Active objects named `head` (all, or roots only), depth first, whose path `rest` leads to an
// active object.
GameObject* FindPath(GameObject* go, const std::string& head, const std::string& rest, bool rootsOnly) {
  if (!go->activeInHierarchy()) return nullptr;
  if (go->name == head) {
    // A path that fails here does not end the search: a later object named `head` may still lead
    // to an active one.
    Transform* t = go->transform()->Find(rest);
    if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
  }
  if (rootsOnly) return nullptr;
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (GameObject* found = FindPath(t->GetChild(i)->gameObject(), head, rest, false)) return found;
  return nullptr;
}

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

GameObject* Scene::FindFirst(const std::function<bool(const GameObject&)>& match) const {
  for (auto& r : roots_)
    if (GameObject* found = FindActive(r.get(), match)) return found;
  return nullptr;
}

GameObject* Scene::Find(const std::string& name) const {
  size_t slash = name.find('/');
  if (slash == std::string::npos) return FindFirst([&](const GameObject& go) { return go.name == name; });
  bool rootsOnly = slash == 0;
  std::string path = rootsOnly ? name.substr(1) : name;
  slash = path.find('/');
  if (slash == std::string::npos) {  // "/a": a root named a
    for (auto& r : roots_)
      if (r->activeInHierarchy() && r->name == path) return r.get();
    return nullptr;
  }
  // "a/b/c" gives head "a" and rest "b/c", with a at any depth; "/a/b" gives "a" and "b", with a
  // as a root.
  std::string head = path.substr(0, slash), rest = path.substr(slash + 1);
  for (auto& r : roots_)
    if (GameObject* found = FindPath(r.get(), head, rest, rootsOnly)) return found;
  return nullptr;
}

}  // namespace Engine
