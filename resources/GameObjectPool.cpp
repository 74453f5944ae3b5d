/*
 * Keeps idle instances on a stack and moves them between the pool root and their users. New
 * instances take the same route as returned ones: AddObjectToPool parks them, then
 * NextAvailableObject pops them, so both start from the same reset pose. The pool keeps no list of
 * the objects it has handed out; they come back only through a return call.
 */
#include "resources/GameObjectPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace Halvorn {

namespace {
// Far outside anything the game shows.
const Engine::Vector3 kParkedPosition(10000.f, 10000.f, 10000.f);
}  // namespace

GameObjectPool::GameObjectPool(std::string poolName, std::shared_ptr<Engine::GameObjectTemplate> poolObjectPrefab,
                               int initCount, Engine::Ref<Engine::Transform> pool)
    : poolSize_(initCount),
      poolName_(std::move(poolName)),
      poolRoot_(std::move(pool)),
      poolObjectPrefab_(std::move(poolObjectPrefab)) {
  // A count of zero or less parks nothing. poolSize_ keeps this starting count even after the pool
  // has grown.
  for (int i = 0; i < poolSize_; ++i) AddObjectToPool(NewObjectInstance().Get());
}

Engine::Ref<Engine::GameObject> GameObjectPool::NextAvailableObject() {
  for (;;) {
    // Checked on each turn of the loop, since skipping destroyed entries can empty the stack. With
    // one live object under two destroyed ones, two turns are skipped and the third returns the
    // live one.
    if (availableObjStack_.empty()) AddObjectToPool(NewObjectInstance().Get());
    Engine::Ref<Engine::GameObject> go = std::move(availableObjStack_.back());
    availableObjStack_.pop_back();
    if (!go) continue;  // destroyed while parked
    go->SetActive(true);
    return go;
  }
}

void GameObjectPool::ReturnObjectToPool(const std::string& pool, Engine::GameObject* po) {
  if (poolName_ != pool) {
    Engine::EngineLog::LogError("Trying to add object to incorrect pool " + poolName_ + " ");
    return;
  }
  AddObjectToPool(po);
}

Engine::Ref<Engine::GameObject> GameObjectPool::NewObjectInstance() const {
  Engine::Ref<Engine::GameObject> go = poolObjectPrefab_ ? poolObjectPrefab_->Instantiate() : nullptr;
  if (!go) throw std::runtime_error("No template to instantiate for pool " + poolName_);
  return go;
}

void GameObjectPool::AddObjectToPool(Engine::GameObject* go) {
  if (!go || go->IsDestroyed()) {
    Engine::EngineLog::LogWarning("Cannot park a destroyed object in pool " + poolName_);
    return;
  }
  // Compares by address through the whole stack, so parking costs more the more objects are idle.
  if (IsParked(go)) {
    Engine::EngineLog::LogWarning("Object " + go->name + " is already parked in pool " + poolName_);
    return;
  }
  Engine::Transform* t = go->transform();
  t->SetParent(poolRoot_.Get(), false);
  // Tested before the push, so an object that could not be moved under the root never becomes
  // available.
  if (t->parent() != poolRoot_.Get()) return;  // refused (and logged): the root's own ancestor
  availableObjStack_.emplace_back(go);
  t->SetRotation(Engine::Quaternion::identity);
  t->SetPosition(kParkedPosition);
  t->SetLocalScale(Engine::Vector3::one);
}

void GameObjectPool::DestroyAvailableObjects() {
  for (auto& go : availableObjStack_)
    if (go) Engine::Object::DestroyImmediate(go);
  // Drops the references to the destroyed objects too, so availableCount is 0 afterwards.
  availableObjStack_.clear();
}

bool GameObjectPool::IsParked(const Engine::GameObject* go) const {
  return std::any_of(availableObjStack_.begin(), availableObjStack_.end(),
                     [go](const Engine::Ref<Engine::GameObject>& parked) { return parked.Get() == go; });
}

}  // namespace Halvorn
