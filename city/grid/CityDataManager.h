#pragma once
// The city's cell grid as Lua fills it: nine 20 x 20 areas in a fixed layout, of which some are
// unlocked, and rectangles of cells by id, some blocking. It is the path finder's grid delegate:
// a cell is walkable when its area is unlocked and no blocking rectangle covers it. Main thread
// only: the rectangle pool is shared without a lock.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "city/grid/AStar.h"
#include "platform/engine/Vector2.h"
#include "queues/IPoolCallback.h"
#include "queues/Pool.h"

namespace Halvorn {

class CityDataManager : public AStar::IGridDelegate {
 public:
  // The cells x ... x + width - 1, y ... y + height - 1.
  class Rectangle {
   public:
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int32_t px, int32_t py) const {
      return px >= x && int64_t{px} < int64_t{x} + width && py >= y && int64_t{py} < int64_t{y} + height;
    }
  };
  class Area : public Rectangle {
   public:
    int32_t id = 0;
  };
  class Grid : public Rectangle, public IPoolCallback {
   public:
    Grid() noexcept;  // declared for the pool below, as AStar::Grid
    int32_t id = 0;
    bool isHinder = false;
    void OnReuse() override {}
    void OnReturn() override {}
  };

  static constexpr int32_t AreaSize = 20;
  static inline Pool<Grid> GridPool;

  CityDataManager();
  ~CityDataManager() override;
  CityDataManager(const CityDataManager&) = delete;
  CityDataManager& operator=(const CityDataManager&) = delete;

  // The area of a cell by the fixed layout, or none outside it.
  static std::optional<int32_t> GetAreaIdByPos(int32_t x, int32_t y);

  // std::invalid_argument for an id already unlocked.
  void AddUnlockedArea(int32_t areaId, int32_t x, int32_t y);
  void ClearAreas();

  // std::invalid_argument for an id already present; the rectangle in place stays.
  void AddGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height, bool isHinder);
  // Takes the rectangle out and hands it to the caller (none and false for an unknown id).
  bool RemoveGrid(int32_t gridId, std::shared_ptr<Grid>& removed);
  // The same, the rectangle going back into the pool.
  bool RemoveGrid(int32_t gridId);
  // Moves or resizes a known rectangle, keeping its blocking flag; an unknown id changes nothing.
  void ResetGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height);
  // Replaces the rectangle, or adds it when the id is unknown.
  void ResetGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height, bool isHinder);

  bool IsHinder(int32_t x, int32_t y) override;
  Engine::Vector2 GetMinXY() override;
  Engine::Vector2 GetMaxXY() override;
  float GetCornerRate() override { return CornerRate; }

  const float CornerRate = 1.4142135f;

  const std::map<int32_t, Area>& unlockedAreas() const { return unlockedAreas_; }
  const std::map<int32_t, std::shared_ptr<Grid>>& gridDic() const { return gridDic_; }
  // Number of cells holding a list of rectangles.
  size_t CellCount() const { return cells_.size(); }

 private:
  // Calls fn(cellKey) for each stored cell of the rectangle. Only cells inside the area layout
  // are stored: every other cell is blocked whatever covers it.
  template <class Fn>
  static void ForEachCell(const Rectangle& r, Fn&& fn);

  std::map<int32_t, Area> unlockedAreas_;
  std::map<int32_t, std::shared_ptr<Grid>> gridDic_;
  std::unordered_map<uint64_t, std::vector<Grid*>> cells_;
};

inline CityDataManager::Grid::Grid() noexcept = default;

}  // namespace Halvorn
