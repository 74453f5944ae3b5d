/*
 * Keeps named pools of template instances whose parked objects share one root node. CreatePool
 * fills m_GameObjectPools; Get and Release look a name up there and pass the work to the pool, or
 * log when the name is unknown. TearDown removes both the root and the manager from an owner
 * object.
 */
#include "resources/ObjectPoolManager.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/Transform.h"
#include "resources/ResMgr.h"

namespace Halvorn {

Engine::Transform* ObjectPoolManager::PoolRootObject() {
  // The reference tests false once the node is destroyed, so a root lost in the meantime is made
  // anew.
  if (!m_PoolRootObject) {
    Engine::Transform* root = Engine::GameObject::Create("ObjectPool")->transform();
    root->SetParent(transform(), true);
    root->SetLocalScale(Engine::Vector3::one);
    root->SetLocalPosition(Engine::Vector3::zero);
    m_PoolRootObject = root;
  }
  return m_PoolRootObject.Get();
}

// The texts are taken by value because the routine still reads them after its first suspension.
Engine::Routine ObjectPoolManager::CreatePool(std::string poolName, int initSize, std::string prefabName) {
  // The routine may run on another component, which can outlive this one.
  const Engine::Ref<ObjectPoolManager> self(this);
  co_yield Engine::YieldValue(ResMgr::Instance().GetPrefab(prefabName));
  // This test must precede PoolRootObject and m_GameObjectPools, which belong to this object.
  if (!self) co_return;
  auto pool = std::make_shared<GameObjectPool>(poolName, ResMgr::Instance().GetPrefab(prefabName), initSize,
                                               PoolRootObject());
  // The slot is touched only after the new pool is built, so a constructor that throws leaves the
  // old pool in place. Objects already taken from the old pool are not parked in it; Release under
  // this name passes them to the new one.
  auto& slot = m_GameObjectPools[poolName];
  if (slot) slot->DestroyAvailableObjects();  // no one could take them out again
  slot = pool;
  co_yield Engine::YieldValue(std::move(pool));
}

std::shared_ptr<GameObjectPool> ObjectPoolManager::GetPool(const std::string& poolName) const {
  auto it = m_GameObjectPools.find(poolName);
  return it == m_GameObjectPools.end() ? nullptr : it->second;
}

bool ObjectPoolManager::IsExistPool(const std::string& poolName) const { return m_GameObjectPools.contains(poolName); }

Engine::Ref<Engine::GameObject> ObjectPoolManager::Get(const std::string& poolName) {
  auto pool = GetPool(poolName);
  if (!pool) {
    Engine::EngineLog::LogError("Invalid pool name specified: " + poolName);
    return nullptr;
  }
  auto go = pool->NextAvailableObject();
  // Activation runs the object's own code, which may destroy it.
  if (!go) Engine::EngineLog::LogWarning("No object available in pool. Consider setting fixedSize to false.: " + poolName);
  return go;
}

void ObjectPoolManager::Release(const std::string& poolName, Engine::GameObject* go) {
  if (auto pool = GetPool(poolName)) {
    pool->ReturnObjectToPool(poolName, go);
  } else {
    Engine::EngineLog::LogWarning("No pool available with name: " + poolName);
  }
}

void ObjectPoolManager::TearDown(Engine::GameObject& owner) {
  // Found by name on the owner, so the root goes even when no manager is left to ask.
  if (auto* root = owner.transform()->Find("ObjectPool")) Engine::Object::DestroyImmediate(root->gameObject());
  if (auto* manager = owner.GetComponent<ObjectPoolManager>()) Engine::Object::DestroyImmediate(manager);
}

}  // namespace Halvorn
