#pragma once
// A marker component for development scenes. Nothing reads its switch.
#include "platform/engine/Component.h"

namespace Halvorn {

class LuaHotReload : public Engine::Component {
 public:
  bool IsEnable = false;  // scene-set
  // The editor's validation callback; it has nothing to check.
  void OnValidate() {}
};

}  // namespace Halvorn
