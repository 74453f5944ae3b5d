#pragma once
// Turns fog tile indexes and grid rectangles into world-space quads for the mask builder. A tile
// index packs a signed cell: (x < 0 ? X_SIN : 0) + (y < 0 ? Y_SIN : 0) + |x| * 1000 + |y|. Grid
// point (px, py) lies at OriginalPos + (-py, 0, +px) * StepLen. A quad is four points: corner
// (0,0), (+1 in x), (+1 in y), (+1 in both). Main thread only.
#include <cstdint>
#include <vector>

#include "city/masks/GenFogMask.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class WarFogHelper {
 public:
  static constexpr int32_t X_SIN = 10000000;
  static constexpr int32_t Y_SIN = 1000000;

  WarFogHelper(Engine::Ref<GenFogMask> mask, Engine::Vector3 originalPos, float stepLen)
      : Mask(std::move(mask)), OriginalPos(originalPos), StepLen(stepLen) {}

  Engine::Ref<GenFogMask> Mask;
  Engine::Vector3 OriginalPos;
  float StepLen = 0.f;

  // One cell quad per index. Throws std::invalid_argument without a mask.
  void GenFog(const std::vector<int32_t>& indexes, bool white);
  void GenFog(float x, float y, float width, float height, bool white);
  void ClearFog();

  static Engine::Vector2 Index2Pos(int32_t index);
  Engine::Vector3 Index2Position(int32_t index) const;
  std::vector<Engine::Vector3> Indexes2Positions(const std::vector<int32_t>& indexes) const;
  GenFogMask::Quad Index2Rect(int32_t index) const;
  std::vector<GenFogMask::Quad> Index2Rectangles(const std::vector<int32_t>& indexes) const;
  GenFogMask::Quad ConvertRect(float x, float y, float width, float height) const;
  Engine::Vector3 ConvertPos(Engine::Vector2 pos) const { return ConvertPos(pos.x, pos.y); }
  Engine::Vector3 ConvertPos(float x, float y) const;

 private:
  GenFogMask& RequireMask() const;
};

}  // namespace Halvorn::City
