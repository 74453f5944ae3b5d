#pragma once
// The named scene-object pools of the game root. The pools themselves come with the asset
// requests; until then the manager is an empty component the game root carries.
#include "platform/engine/Component.h"

namespace Halvorn {

class ObjectPoolManager : public Engine::Component {
 public:
  static inline Engine::Ref<ObjectPoolManager> Instance;

 protected:
  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance.Get() == this) Instance = nullptr;
  }
};

}  // namespace Halvorn
