// Lua surface of the scene-object pools (Halvorn.ObjectPoolManager, Halvorn.GameObjectPool). A
// manager comes from go:AddComponent("Halvorn.ObjectPoolManager"), which stands for the
// constructor. CreatePool from Lua starts the routine on the manager itself and returns it
// (Engine.Coroutine): its Current is the template at once and the pool from the next frame on
// (IsExistPool tells too); the routine stops with the manager.
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"
#include "resources/ObjectPoolManager.h"

namespace Halvorn {

void RegisterObjectPoolManagerLua() {
  Lua::Class<GameObjectPool>("Halvorn.GameObjectPool")
      .Property("poolName", &GameObjectPool::poolName)
      .Property("poolSize", &GameObjectPool::poolSize)
      .Property("availableCount", &GameObjectPool::availableCount)
      .Method("NextAvailableObject", &GameObjectPool::NextAvailableObject)
      .Method("ReturnObjectToPool", &GameObjectPool::ReturnObjectToPool)
      .Method("NewObjectInstance", &GameObjectPool::NewObjectInstance)
      .Method("AddObjectToPool", &GameObjectPool::AddObjectToPool);
  Lua::Class<ObjectPoolManager>("Halvorn.ObjectPoolManager")
      .Base<Engine::Component>()
      .StaticProperty("Instance", [] { return ObjectPoolManager::Instance.Get(); })
      .Property("PoolRootObject", [](ObjectPoolManager& m) { return m.PoolRootObject(); })
      .Method("CreatePool",
              [](ObjectPoolManager& m, const std::string& poolName, int initSize, const std::string& prefabName) {
                return m.StartCoroutine(m.CreatePool(poolName, initSize, prefabName));
              })
      .Method("GetPool", [](const ObjectPoolManager& m, const std::string& poolName) { return m.GetPool(poolName); })
      .Method("IsExistPool", &ObjectPoolManager::IsExistPool)
      .Method("Get", [](ObjectPoolManager& m, const std::string& poolName) { return m.Get(poolName); })
      .Method("Release", [](ObjectPoolManager& m, const std::string& poolName, Engine::GameObject* go) {
        m.Release(poolName, go);
      });
  Engine::ComponentRegistry::Register<ObjectPoolManager>("Halvorn.ObjectPoolManager");
}

}  // namespace Halvorn
