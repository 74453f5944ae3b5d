/*
 * Keeps rectangles in two linked structures: gridDic_ owns them by id, and cells_ maps each
 * covered cell to raw pointers into that ownership. AddGrid and RemoveGrid must therefore change
 * both together, and the ResetGrid overloads are built from those two. Blocking queries look at
 * the fixed area layout and the unlocked ids first, then at the cell's list. The bounds come from
 * the unlocked areas' own positions, not from the layout.
 */
#include "city/grid/CityDataManager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace Halvorn {

namespace {

// Area ids by row (0 at the bottom) and column.
constexpr int32_t kAreaIds[3][3] = {{5, 6, 7}, {4, 3, 8}, {1, 2, 9}};

// Cells whose column and row (x / 20, y / 20, truncated) lie in 0 ... 2.
constexpr int64_t kLayoutLow = -(CityDataManager::AreaSize - 1);
// With AreaSize 20 the stored range is -19 to 59 on both axes: -19 / 20 truncates to 0 and 59 / 20
// to 2, while -20 and 60 fall outside.
constexpr int64_t kLayoutHigh = 3 * CityDataManager::AreaSize - 1;

// Packs x into the high half and y into the low half. The cast of y to 32 unsigned bits keeps a
// negative y from spreading its sign into x: (1, -1) becomes 0x00000001FFFFFFFF.
uint64_t CellKey(int64_t x, int64_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

CityDataManager::CityDataManager() = default;

CityDataManager::~CityDataManager() {
  for (auto& [id, grid] : gridDic_) GridPool.Put(std::move(grid));
}

// Division truncates toward zero, so cells -19 to -1 share column or row 0. For (25, 45) the
// column is 1 and the row 2, which gives area 2.
std::optional<int32_t> CityDataManager::GetAreaIdByPos(int32_t x, int32_t y) {
  int32_t c = x / AreaSize, r = y / AreaSize;
  if (c < 0 || c > 2 || r < 0 || r > 2) return std::nullopt;
  return kAreaIds[r][c];
}

// The position feeds only GetMinXY and GetMaxXY; IsHinder goes by the id and the fixed layout.
void CityDataManager::AddUnlockedArea(int32_t areaId, int32_t x, int32_t y) {
  Area area;
  area.id = areaId;
  area.x = x;
  area.y = y;
  area.width = area.height = AreaSize;
  if (!unlockedAreas_.emplace(areaId, area).second)
    throw std::invalid_argument("an area with the id " + std::to_string(areaId) + " is already unlocked");
}

void CityDataManager::ClearAreas() { unlockedAreas_.clear(); }

template <class Fn>
void CityDataManager::ForEachCell(const Rectangle& r, Fn&& fn) {
  if (r.width <= 0 || r.height <= 0) return;
  // The far edge is summed in 64 bits so that a large x plus width cannot overflow. Clipping also
  // bounds the loop: x -25 with width 10 covers -25 to -16 and visits just -19 to -16.
  const int64_t x0 = std::max<int64_t>(r.x, kLayoutLow), x1 = std::min<int64_t>(int64_t{r.x} + r.width - 1, kLayoutHigh);
  const int64_t y0 = std::max<int64_t>(r.y, kLayoutLow), y1 = std::min<int64_t>(int64_t{r.y} + r.height - 1, kLayoutHigh);
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t y = y0; y <= y1; ++y) fn(CellKey(x, y));
}

void CityDataManager::AddGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height, bool isHinder) {
  // Refused before a pooled rectangle is taken, so a refusal costs the pool nothing.
  if (gridDic_.count(gridId))
    throw std::invalid_argument("a rectangle with the id " + std::to_string(gridId) + " is already present");
  std::shared_ptr<Grid> grid = GridPool.Get();
  // OnReuse clears nothing, so every field is written here before the rectangle is indexed.
  grid->id = gridId;
  grid->x = x;
  grid->y = y;
  grid->width = width;
  grid->height = height;
  grid->isHinder = isHinder;
  Grid* raw = grid.get();
  gridDic_.emplace(gridId, std::move(grid));
  ForEachCell(*raw, [&](uint64_t key) { cells_[key].push_back(raw); });
}

bool CityDataManager::RemoveGrid(int32_t gridId, std::shared_ptr<Grid>& removed) {
  removed.reset();
  auto it = gridDic_.find(gridId);
  if (it == gridDic_.end()) return false;
  removed = std::move(it->second);
  gridDic_.erase(it);
  Grid* raw = removed.get();
  // Walks the same cells AddGrid filled, which holds only while the rectangle's position and size
  // are unchanged since then. Emptied lists are erased so that CellCount counts occupied cells
  // only.
  ForEachCell(*raw, [&](uint64_t key) {
    auto cell = cells_.find(key);
    if (cell == cells_.end()) return;
    auto& list = cell->second;
    list.erase(std::remove(list.begin(), list.end(), raw), list.end());
    if (list.empty()) cells_.erase(cell);
  });
  return true;
}

bool CityDataManager::RemoveGrid(int32_t gridId) {
  std::shared_ptr<Grid> removed;
  if (!RemoveGrid(gridId, removed)) return false;
  GridPool.Put(std::move(removed));
  return true;
}

void CityDataManager::ResetGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height) {
  std::shared_ptr<Grid> old;
  if (!RemoveGrid(gridId, old)) return;
  // The old rectangle goes back to the pool only after its blocking flag has been read. RemoveGrid
  // has already freed the id, so AddGrid does not refuse it as a duplicate.
  AddGrid(gridId, x, y, width, height, old->isHinder);
  GridPool.Put(std::move(old));
}

void CityDataManager::ResetGrid(int32_t gridId, int32_t x, int32_t y, int32_t width, int32_t height, bool isHinder) {
  RemoveGrid(gridId);
  AddGrid(gridId, x, y, width, height, isHinder);
}

bool CityDataManager::IsHinder(int32_t x, int32_t y) {
  std::optional<int32_t> area = GetAreaIdByPos(x, y);
  // Cells outside the layout or in a locked area block before any rectangle is consulted.
  if (!area || !unlockedAreas_.count(*area)) return true;
  auto cell = cells_.find(CellKey(x, y));
  if (cell == cells_.end()) return false;
  return std::any_of(cell->second.begin(), cell->second.end(), [](const Grid* g) { return g->isHinder; });
}

// With no area unlocked this stays at the largest 32-bit value and GetMaxXY at the smallest, so
// minimum exceeds maximum and the bounds are empty.
Engine::Vector2 CityDataManager::GetMinXY() {
  int32_t x = std::numeric_limits<int32_t>::max(), y = std::numeric_limits<int32_t>::max();
  for (const auto& [id, a] : unlockedAreas_) {
    x = std::min(x, a.x);
    y = std::min(y, a.y);
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

Engine::Vector2 CityDataManager::GetMaxXY() {
  int64_t x = std::numeric_limits<int32_t>::min(), y = std::numeric_limits<int32_t>::min();
  for (const auto& [id, a] : unlockedAreas_) {
    // The bound is inclusive, hence the -1: an area at x 20 with width 20 ends at 39.
    x = std::max(x, int64_t{a.x} + a.width - 1);
    y = std::max(y, int64_t{a.y} + a.height - 1);
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace Halvorn
