// Lua surface of the city grid model; Lua makes one with Halvorn.CityDataManager.New().
#include <memory>

#include "city/grid/GridLua.h"
#include "city/grid/CityDataManager.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// RemoveGrid and ResetGrid are overloaded in C++, so lambdas pick the variant. Lua gets the
// RemoveGrid that returns the rectangle to the pool and reports whether the id was known. The
// shorter ResetGrid keeps the blocking flag and ignores an unknown id, while the one ending in
// isHinder adds it. New makes a shared_ptr, the form DelegateFrom looks for, so a path finder can
// co-own the model.
void RegisterCityDataManagerLua() {
  Lua::Class<CityDataManager>("Halvorn.CityDataManager")
      .StaticMethod("New", [] { return std::make_shared<CityDataManager>(); })
      .StaticMethod("GetAreaIdByPos", &CityDataManager::GetAreaIdByPos)
      .StaticProperty("AreaSize", [] { return CityDataManager::AreaSize; })
      .Method("AddUnlockedArea", &CityDataManager::AddUnlockedArea)
      .Method("ClearAreas", &CityDataManager::ClearAreas)
      .Method("AddGrid", &CityDataManager::AddGrid)
      .Method("RemoveGrid", [](CityDataManager& m, int32_t id) { return m.RemoveGrid(id); })
      .Method("ResetGrid", [](CityDataManager& m, int32_t id, int32_t x, int32_t y, int32_t w,
                              int32_t h) { m.ResetGrid(id, x, y, w, h); })
      .Method("ResetGrid", [](CityDataManager& m, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                              bool isHinder) { m.ResetGrid(id, x, y, w, h, isHinder); })
      .Method("IsHinder", &CityDataManager::IsHinder)
      .Method("GetMinXY", &CityDataManager::GetMinXY)
      .Method("GetMaxXY", &CityDataManager::GetMaxXY)
      .Method("GetCornerRate", &CityDataManager::GetCornerRate)
      .Property("CornerRate", [](const CityDataManager& m) { return m.CornerRate; });
}

}  // namespace Halvorn
