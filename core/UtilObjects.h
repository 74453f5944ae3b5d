/*
 * Adds a component to a scene object, or fetches one from a named node below it. The overloads on
 * objects and transforms forward to each other and answer null for a null start or a node that
 * isn't found. Get on a component is the strict form and throws in both cases.
 */
#pragma once
// The generic scene-object helpers of Util (Add<T>, Get<T>), for framework code: include this
// header to use them.
#include <stdexcept>
#include <string>

#include "core/Util.h"
#include "platform/engine/GameObject.h"

namespace Halvorn {

template <class T>
T* Util::Add(Engine::GameObject* go) {
  if (!go) return nullptr;
  // Components of type T already present are destroyed first, so Add replaces them instead of
  // stacking another on top.
  for (T* old : go->GetComponents<T>()) Engine::Object::Destroy(old);
  return go->AddComponent<T>().Get();
}

template <class T>
T* Util::Add(Engine::Transform* go) {
  return go ? Add<T>(go->gameObject()) : nullptr;
}

template <class T>
T* Util::Get(Engine::GameObject* go, const std::string& subnode) {
  return go ? Get<T>(go->transform(), subnode) : nullptr;
}

template <class T>
T* Util::Get(Engine::Transform* go, const std::string& subnode) {
  if (!go) return nullptr;
  Engine::Transform* child = go->Find(subnode);
  return child ? child->gameObject()->GetComponent<T>() : nullptr;
}

template <class T>
T* Util::Get(Engine::Component* go, const std::string& subnode) {
  if (!go) throw std::invalid_argument("Util.Get: no component");
  Engine::Transform* child = go->transform()->Find(subnode);
  if (!child) throw std::runtime_error("Util.Get: no child \"" + subnode + "\" below " + go->gameObject()->name);
  // Even here the result can be null: the node exists but may carry no T.
  return child->gameObject()->GetComponent<T>();
}

}  // namespace Halvorn
