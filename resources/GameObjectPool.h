#pragma once
// One named pool of scene objects made from one template. Parked objects hang under the pool
// root far away (10000, 10000, 10000), keep their active state and are handed out last in,
// first out; the pool grows by one whenever it runs dry and never shrinks. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Object.h"

namespace Halvorn {

class GameObjectPool {
 public:
  // Makes and parks initCount instances; throws std::runtime_error when the template cannot be
  // instantiated (missing or unloaded) and initCount > 0.
  GameObjectPool(std::string poolName, std::shared_ptr<Engine::GameObjectTemplate> poolObjectPrefab, int initCount,
                 Engine::Ref<Engine::Transform> pool);

  int poolSize() const { return poolSize_; }
  const std::string& poolName() const { return poolName_; }
  const std::shared_ptr<Engine::GameObjectTemplate>& poolObjectPrefab() const { return poolObjectPrefab_; }
  // Parked objects, destroyed ones included until a pop skips them.
  int availableCount() const { return static_cast<int>(availableObjStack_.size()); }

  // The object parked last, activated (it stays under the pool root; the caller places it).
  // Parked objects destroyed elsewhere are skipped; an empty pool first grows by one. Throws as
  // the constructor does when it must instantiate and cannot.
  Engine::Ref<Engine::GameObject> NextAvailableObject();
  // Parks `po` when `pool` is this pool's name; otherwise an engine error log.
  void ReturnObjectToPool(const std::string& pool, Engine::GameObject* po);
  // A plain instance of the template, no parent; throws when none can be made.
  Engine::Ref<Engine::GameObject> NewObjectInstance() const;
  // Parks `go`. An object already parked here, or a destroyed one, is refused with an engine
  // warning: parking twice would hand one object to two users.
  void AddObjectToPool(Engine::GameObject* go);
  // Destroys every parked object at once and empties the pool (a replaced pool's leftovers).
  void DestroyAvailableObjects();

 private:
  bool IsParked(const Engine::GameObject* go) const;

  int poolSize_;
  std::string poolName_;
  Engine::Ref<Engine::Transform> poolRoot_;
  std::shared_ptr<Engine::GameObjectTemplate> poolObjectPrefab_;
  std::vector<Engine::Ref<Engine::GameObject>> availableObjStack_;  // parked last on top (back)
};

// How scene data describes a pool. Nothing reads it: pools grow on demand whatever it says.
struct PoolInfo {
  std::string poolName;
  std::shared_ptr<Engine::GameObjectTemplate> prefab;
  int poolSize = 0;
  bool fixedSize = false;
};

}  // namespace Halvorn
