/*
 * Decodes packed tile indexes into signed cells, places the cells in the world and hands the
 * resulting quads to the fog mask. The conversions need just OriginalPos and StepLen, so they work
 * without a mask; the GenFog overloads and ClearFog go through RequireMask and throw when there is
 * none.
 */
#include "city/masks/WarFogHelper.h"

#include <stdexcept>

namespace Halvorn::City {

// Strips the x sign flag, then the y sign flag, and splits the rest by 1000. For 11003005 that
// leaves 1003005, then 3005, so the cell is (-3, -5). Both magnitudes must stay below 1000, or
// they would run into the next field.
Engine::Vector2 WarFogHelper::Index2Pos(int32_t index) {
  const int32_t r1 = index < X_SIN ? index : index % X_SIN;
  const int32_t r2 = r1 < Y_SIN ? r1 : r1 % Y_SIN;
  int32_t x = r2 / 1000, y = r2 % 1000;
  if (index >= X_SIN) x = -x;
  if (r1 >= Y_SIN) y = -y;
  return {static_cast<float>(x), static_cast<float>(y)};
}

Engine::Vector3 WarFogHelper::ConvertPos(float x, float y) const {
  return {OriginalPos.x - y * StepLen, OriginalPos.y, OriginalPos.z + x * StepLen};
}

Engine::Vector3 WarFogHelper::Index2Position(int32_t index) const { return ConvertPos(Index2Pos(index)); }

// Keeps the input order and any duplicates, so result k belongs to indexes[k].
std::vector<Engine::Vector3> WarFogHelper::Indexes2Positions(const std::vector<int32_t>& indexes) const {
  std::vector<Engine::Vector3> out;
  out.reserve(indexes.size());
  for (int32_t i : indexes) out.push_back(Index2Position(i));
  return out;
}

GenFogMask::Quad WarFogHelper::ConvertRect(float x, float y, float width, float height) const {
  return {ConvertPos(x, y), ConvertPos(x + width, y), ConvertPos(x, y + height), ConvertPos(x + width, y + height)};
}

GenFogMask::Quad WarFogHelper::Index2Rect(int32_t index) const {
  const Engine::Vector2 p = Index2Pos(index);
  // The cell always extends by +1 from its decoded point, also for negative cells: x = -3 covers
  // -3 to -2.
  return ConvertRect(p.x, p.y, 1.f, 1.f);
}

std::vector<GenFogMask::Quad> WarFogHelper::Index2Rectangles(const std::vector<int32_t>& indexes) const {
  std::vector<GenFogMask::Quad> out;
  out.reserve(indexes.size());
  for (int32_t i : indexes) out.push_back(Index2Rect(i));
  return out;
}

GenFogMask& WarFogHelper::RequireMask() const {
  if (!Mask) throw std::invalid_argument("WarFogHelper: no fog mask");
  return *Mask;
}

void WarFogHelper::GenFog(const std::vector<int32_t>& indexes, bool white) { RequireMask().GenFogMaskFunc(Index2Rectangles(indexes), white); }

void WarFogHelper::GenFog(float x, float y, float width, float height, bool white) {
  // The rectangle becomes a single quad however large it is, not one quad per cell.
  RequireMask().GenFogMaskFunc({ConvertRect(x, y, width, height)}, white);
}

void WarFogHelper::ClearFog() { RequireMask().ClearFogMask(); }

}  // namespace Halvorn::City
