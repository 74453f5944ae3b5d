// Lua surface of the fog tile conversions.
#include "city/masks/MasksLua.h"
#include "city/masks/WarFogHelper.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// GenFog and ConvertPos are overloaded, so lambdas with explicit parameters select each form. The
// mask version takes a list of indexes, the other a rectangle in grid units.
void RegisterWarFogHelperLua() {
  using H = WarFogHelper;
  // The constructor does not check the mask; a null one shows up as an exception from GenFog or
  // ClearFog. OriginalPos and StepLen are read on each conversion, so a changed value applies from
  // the next call and leaves quads already made as they were.
  Lua::Class<H>("Halvorn.City.WarFogHelper")
      .Constructor<Engine::Ref<GenFogMask>, Engine::Vector3, float>()
      .StaticField("X_SIN", &H::X_SIN)
      .StaticField("Y_SIN", &H::Y_SIN)
      .Field("Mask", &H::Mask)
      .Field("OriginalPos", &H::OriginalPos)
      .Field("StepLen", &H::StepLen)
      .Method("GenFog", [](H& h, const std::vector<int32_t>& indexes, bool white) { h.GenFog(indexes, white); })
      .Method("GenFog", [](H& h, float x, float y, float w, float ht, bool white) { h.GenFog(x, y, w, ht, white); })
      .Method("ClearFog", &H::ClearFog)
      .StaticMethod("Index2Pos", &H::Index2Pos)
      .Method("Index2Position", &H::Index2Position)
      .Method("Indexes2Positions", &H::Indexes2Positions)
      .Method("Index2Rect", &H::Index2Rect)
      .Method("Index2Rectangles", &H::Index2Rectangles)
      .Method("ConvertRect", &H::ConvertRect)
      .Method("ConvertPos", [](const H& h, Engine::Vector2 p) { return h.ConvertPos(p); })
      .Method("ConvertPos", [](const H& h, float x, float y) { return h.ConvertPos(x, y); });
}

}  // namespace Halvorn::City
