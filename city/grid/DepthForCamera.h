#pragma once
// Puts a city object's renderers on the sorting layer "CityBuilding" and, when Lua asks, gives
// its sprites a sorting order shared by texture across all city objects: the first time a
// texture is seen it takes the order given, or the next one of a running counter from -1000.
// Main thread only; the table and the counter live for the whole run.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "ui/order_item.h"

namespace Halvorn::City {

class DepthForCamera : public Engine::Component {
 public:
  static constexpr const char* kSortingLayer = "CityBuilding";

  int32_t LayerId = 0;
  // LayerId as a sorting layer's name ("" for an unknown id); writing looks the name up.
  std::string Layer() const;
  void SetLayer(const std::string& name);
  int32_t Depth() const { return depth; }
  void SetDepth(int32_t v) { depth = v; }

  // One record per texture, in the order first seen.
  static inline std::vector<order_item> order_list;
  static inline std::map<std::string, int32_t> spritemap;  // kept for Lua
  static inline int32_t spritemap_start_index = -1000;
  static inline int32_t spritemap_cur_index = 0;

  // Every renderer of the object and its children, inactive ones too, onto "CityBuilding".
  void CollectRenderers();
  // Sorting order for the object's sprites: `order`, or with -1 the order their texture holds
  // (a new texture is recorded with `order`, or with -1 the next automatic one).
  void SetOrder(int32_t order);
  void UpdateSortingOrder() {}
  // Waits for the end of the frame and ends; the canvas is not used.
  Engine::Routine SetCanvasOverride(Engine::Component* canvas);

  int32_t depth = 0;

 protected:
  void Start() override { CollectRenderers(); }
  void OnTransformChildrenChanged() override { CollectRenderers(); }
};

// Markers carrying an offset; nothing in the framework reads them.
class DepthOffset : public Engine::Component {
 public:
  int32_t Offset = 0;
};
class SeparateDepth : public Engine::Component {
 public:
  int32_t Offset = 0;
};

}  // namespace Halvorn::City
