#pragma once
// Holds Lua's converters between world and logic (cell) positions; the last one created is
// Instance. The framework never calls the converters.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

using PositionTransfer =
    std::function<Engine::Vector3(Engine::Vector3 from, int32_t width, int32_t height, const std::string& layer)>;

class CityPositionManager : public Engine::Component {
 public:
  PositionTransfer world2LogicHandler;
  PositionTransfer logic2WorldHandler;
  static inline Engine::Ref<CityPositionManager> Instance;

 protected:
  void Awake() override { Instance = this; }
};

}  // namespace Halvorn::City
