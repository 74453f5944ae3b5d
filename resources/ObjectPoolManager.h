#pragma once
// The scene-object pools of the game root: named pools of template instances for Lua, and typed
// object pools for framework code. Parked objects hang under one child object, "ObjectPool", of
// the manager's own object. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "queues/ObjectPool.h"
#include "resources/GameObjectPool.h"

namespace Halvorn {

class ObjectPoolManager : public Engine::Component {
 public:
  // The manager created last; tests false once it is destroyed.
  static inline Engine::Ref<ObjectPoolManager> Instance;

  ObjectPoolManager() { Instance = this; }

  // The placement node of the pool root, created under this object when missing.
  Engine::Transform* PoolRootObject();

  // A routine for the caller to start: it takes the template now and yields it (the routine's
  // Current), and one frame later makes the pool of initSize instances, stores it under poolName,
  // replacing (and emptying) a pool of that name, and yields the pool. It ends without a pool
  // when the template cannot be instantiated.
  Engine::Routine CreatePool(std::string poolName, int initSize, std::string prefabName);
  std::shared_ptr<GameObjectPool> GetPool(const std::string& poolName) const;
  bool IsExistPool(const std::string& poolName) const;
  // The next object of the pool; empty, with an engine error log, without such a pool.
  Engine::Ref<Engine::GameObject> Get(const std::string& poolName);
  // Parks go in the pool; an engine warning log without such a pool.
  void Release(const std::string& poolName, Engine::GameObject* go);

  // Typed pools, one per type. Keyed by the type itself, so two types of one short name never
  // share (or steal) a pool.
  template <class T>
  std::shared_ptr<ObjectPool<T>> CreatePool(typename ObjectPool<T>::Callback actionOnGet,
                                            typename ObjectPool<T>::Callback actionOnRelease) {
    auto pool = std::make_shared<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
    m_ObjectPools[typeid(T)] = pool;
    return pool;
  }
  template <class T>
  std::shared_ptr<ObjectPool<T>> GetPool() const {
    auto it = m_ObjectPools.find(typeid(T));
    return it == m_ObjectPools.end() ? nullptr : std::static_pointer_cast<ObjectPool<T>>(it->second);
  }
  // Null without a pool; an empty pool throws (ObjectPool::Get).
  template <class T>
  std::shared_ptr<T> Get() {
    auto pool = GetPool<T>();
    return pool ? pool->Get() : nullptr;
  }
  template <class T>
  void Release(std::shared_ptr<T> obj) {
    if (auto pool = GetPool<T>()) pool->Release(std::move(obj));
  }

  // The restart's tear-down on `owner`: its "ObjectPool" child goes at once with every parked
  // object, then its manager.
  static void TearDown(Engine::GameObject& owner);

 private:
  Engine::Ref<Engine::Transform> m_PoolRootObject;
  std::map<std::type_index, std::shared_ptr<void>> m_ObjectPools;
  std::map<std::string, std::shared_ptr<GameObjectPool>> m_GameObjectPools;
};

// The Lua surface (Halvorn.ObjectPoolManager, Halvorn.GameObjectPool); RegisterResMgrLua calls it.
void RegisterObjectPoolManagerLua();

}  // namespace Halvorn
