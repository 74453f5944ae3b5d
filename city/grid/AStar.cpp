/*
 * Searches a grid for a route, asking the delegate about each cell when it is first needed. Start
 * closes the start cell, then alternates TraverseItem, which opens or improves the neighbours of a
 * cell, with Traverse, which closes the open cell of least cost, until the end cell is closed,
 * nothing is open or the turn limit is reached. Cells come from a shared pool and are found
 * through a hash table whose slots count only while their stamp equals the current generation, so
 * Reset can empty it by raising that number. All search state sits in members, so an instance runs
 * one search at a time.
 */
#include "city/grid/AStar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Halvorn {

namespace {

uint64_t CellKey(int32_t x, int32_t y) {
  // The cast of y to unsigned keeps a negative y from spreading its sign over the half that holds
  // x.
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Heap order: the least (all, seq) on top.
bool Later(float aAll, uint32_t aSeq, float bAll, uint32_t bSeq) {
  // The standard heap puts the greatest element on top, so "greater" here means later. Equal costs
  // go to the cell opened first, which makes the result repeatable.
  return aAll > bAll || (aAll == bAll && aSeq > bSeq);
}

}  // namespace

void AStar::Grid::Reset(int32_t x_, int32_t y_, bool isHinder_) {
  parentGrid = nullptr;
  x = x_;
  y = y_;
  isHinder = isHinder_;
  g = h = all = 0.f;
  state = State::None;
  openSeq = 0;
}

int32_t AStar::Grid::GetGH(const Grid& other) const {
  // Counts straight steps, so a diagonal neighbour is at 2. The 64-bit arithmetic keeps far apart
  // coordinates from overflowing before the cap.
  int64_t d = std::llabs(static_cast<int64_t>(x) - other.x) + std::llabs(static_cast<int64_t>(y) - other.y);
  return static_cast<int32_t>(std::min<int64_t>(d, std::numeric_limits<int32_t>::max()));
}

AStar::AStar(std::shared_ptr<IGridDelegate> gridDelegate, float ghRate)
    : gridDelegate_(std::move(gridDelegate)), ghRate_(ghRate) {
  cornerRate_ = gridDelegate_ ? gridDelegate_->GetCornerRate() : 0.f;
  gridCornerLen_ = cornerRate_ * GridLen;
  Reset();
}

AStar::~AStar() {
  // Cleared first because Reset throws while the flag is set, and an exception leaving a
  // destructor ends the process.
  searching_ = false;
  Reset();
}

int32_t AStar::ToCell(float v) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  if (!std::isfinite(v)) return kMin;
  // Truncates toward zero, so 3.9 gives 3 and -3.9 gives -3. The limits are compared as doubles,
  // which hold them exactly, before a cast that would be undefined outside the range.
  double t = std::trunc(static_cast<double>(v));
  if (t >= static_cast<double>(kMax)) return kMax;
  if (t <= static_cast<double>(kMin)) return kMin;
  return static_cast<int32_t>(t);
}

std::optional<std::vector<Engine::Vector2>> AStar::GetRoute(int32_t startX, int32_t startY, int32_t endX,
                                                            int32_t endY, std::shared_ptr<IGridDelegate> gridDelegate,
                                                            float ghRate) {
  AStar search(std::move(gridDelegate), ghRate);
  return search.Start(startX, startY, endX, endY);
}

void AStar::Reset() {
  if (searching_) throw std::logic_error("AStar: Reset during its own search");
  for (auto& grid : gridCache) GridPool.Put(std::move(grid));
  gridCache.clear();
  if (++generation == 0) {  // wrapped: old stamps could match again
    std::fill(cacheSlots.begin(), cacheSlots.end(), CacheSlot{});
    generation = 1;
  }
  openGrids.clear();
  rode.clear();
  nextSeq = 0;
  startGrid = endGrid = nullptr;
}

AStar::Grid* AStar::GetGrid(int32_t x, int32_t y) {
  const uint64_t key = CellKey(x, y);
  // At least half the slots stay free, so the probing below always meets a free one and ends. With
  // 256 slots, the call made when 128 cells are cached doubles the table.
  if (cacheSlots.size() < 2 * (gridCache.size() + 1)) GrowCache();
  const size_t mask = cacheSlots.size() - 1;
  size_t i = SlotOf(key) & mask;
  while (cacheSlots[i].generation == generation) {
    if (cacheSlots[i].key == key) return gridCache[cacheSlots[i].index].get();
    i = (i + 1) & mask;
  }
  // Asked before anything is cached: a delegate that throws leaves the cache whole.
  const bool hinder = gridDelegate_->IsHinder(x, y);
  std::shared_ptr<Grid> grid = GridPool.Get();
  grid->Reset(x, y, hinder);
  cacheSlots[i] = {key, generation, static_cast<uint32_t>(gridCache.size())};
  gridCache.push_back(std::move(grid));
  return gridCache.back().get();
}

// The mask keeps only the low bits, while x sits in the high half of the key; without this mixing,
// cells with the same y would all start at the same slot.
size_t AStar::SlotOf(uint64_t key) {
  key ^= key >> 29;
  key *= 0xbf58476d1ce4e5b9ULL;
  key ^= key >> 32;
  return static_cast<size_t>(key);
}

void AStar::GrowCache() {
  // The size starts at 256 and doubles, so it stays a power of two, which the mask needs.
  std::vector<CacheSlot> slots(std::max<size_t>(256, cacheSlots.size() * 2));
  const size_t mask = slots.size() - 1;
  for (uint32_t index = 0; index < gridCache.size(); ++index) {
    const Grid& g = *gridCache[index];
    const uint64_t key = CellKey(g.x, g.y);
    size_t i = SlotOf(key) & mask;
    while (slots[i].generation == generation) i = (i + 1) & mask;
    slots[i] = {key, generation, index};
  }
  cacheSlots = std::move(slots);
}

float AStar::Step(const Grid& from, const Grid& to) const {
  // A distance of 1 is a straight neighbour; the diagonal ones, at 2, cost the corner length.
  return from.GetGH(to) == 1 ? static_cast<float>(GridLen) : gridCornerLen_;
}

float AStar::GetLength(const Grid& from, const Grid& to) const {
  // The cost SetNodeData would store if from were the parent of to, worked out without changing
  // either. The two formulas must stay equal, or TraverseItem would compare unlike numbers.
  return ghRate_ * (from.g + Step(from, to)) +
         (1.f - ghRate_) * static_cast<float>(GridLen * static_cast<int64_t>(to.GetGH(*endGrid)));
}

float AStar::SetNodeData(Grid& n) {
  const Grid* p = n.parentGrid ? n.parentGrid : startGrid;
  n.g = p->g + Step(*p, n);
  n.h = static_cast<float>(GridLen * static_cast<int64_t>(n.GetGH(*endGrid)));
  // A rate of 1 counts only the way already gone, 0 only the distance left; 0.5 with g 20 and h 30
  // gives 25.
  n.all = (1.f - ghRate_) * n.h + ghRate_ * n.g;
  return n.all;
}

void AStar::PushOpen(Grid* n) {
  // NaN would break the ordering the heap relies on, so such cells sort last. Traverse makes the
  // same replacement, or it would drop them as stale.
  float key = std::isnan(n->all) ? std::numeric_limits<float>::infinity() : n->all;
  openGrids.push_back({key, n->openSeq, n});
  std::push_heap(openGrids.begin(), openGrids.end(),
                 [](const OpenEntry& a, const OpenEntry& b) { return Later(a.all, a.seq, b.all, b.seq); });
}

void AStar::TraverseItem(int32_t i, int32_t j) {
  Grid* c = GetGrid(i, j);
  // Widened to 64 bits so that a cell at the edge of the integer range has no overflowing
  // neighbour.
  const int64_t x0 = std::max<int64_t>(int64_t{i} - 1, minX), x1 = std::min<int64_t>(int64_t{i} + 1, maxX);
  const int64_t y0 = std::max<int64_t>(int64_t{j} - 1, minY), y1 = std::min<int64_t>(int64_t{j} + 1, maxY);
  for (int64_t x = x0; x <= x1; ++x) {
    for (int64_t y = y0; y <= y1; ++y) {
      if (x == i && y == j) continue;
      Grid* n = GetGrid(static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (n->state == Grid::State::Closed) continue;
      if (n->state == Grid::State::Open) {
        if (n->all > GetLength(*c, *n)) {
          n->parentGrid = c;
          SetNodeData(*n);
          // The heap cannot change an entry in place, so the old one stays behind. If the cost
          // falls from 40 to 30, the entry with 30 closes the cell and the one with 40 is later
          // skipped by Traverse.
          PushOpen(n);
        }
      } else if (!n->isHinder) {
        n->state = Grid::State::Open;
        n->openSeq = nextSeq++;
        n->parentGrid = c;
        SetNodeData(*n);
        PushOpen(n);
      }
    }
  }
}

bool AStar::Traverse() {
  auto later = [](const OpenEntry& a, const OpenEntry& b) { return Later(a.all, a.seq, b.all, b.seq); };
  while (!openGrids.empty()) {
    std::pop_heap(openGrids.begin(), openGrids.end(), later);
    OpenEntry e = openGrids.back();
    openGrids.pop_back();
    Grid* n = e.grid;
    float current = std::isnan(n->all) ? std::numeric_limits<float>::infinity() : n->all;
    if (n->state != Grid::State::Open || current != e.all) continue;  // stale snapshot
    n->state = Grid::State::Closed;
    rode.push_back(n);
    return true;
  }
  return false;
}

std::optional<std::vector<Engine::Vector2>> AStar::Start(int32_t startX, int32_t startY, int32_t endX, int32_t endY) {
  if (!gridDelegate_) return std::nullopt;
  if (searching_) throw std::logic_error("AStar: Start during its own search");
  if (!gridCache.empty()) Reset();
  searching_ = true;
  // Clears the flag on every way out, including an exception thrown by the delegate; otherwise the
  // next Start or Reset would throw.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{searching_};
  // Answered before the delegate is asked anything, so the single point is returned even for a
  // blocked cell.
  if (startX == endX && startY == endY)
    return std::vector<Engine::Vector2>{{static_cast<float>(startX), static_cast<float>(startY)}};

  const Engine::Vector2 lo = gridDelegate_->GetMinXY(), hi = gridDelegate_->GetMaxXY();
  minX = ToCell(lo.x);
  minY = ToCell(lo.y);
  maxX = ToCell(hi.x);
  maxY = ToCell(hi.y);

  // These raw pointers survive the growth of gridCache, because the vector holds shared pointers
  // and the cells themselves do not move.
  startGrid = GetGrid(startX, startY);
  endGrid = GetGrid(endX, endY);
  startGrid->state = Grid::State::Closed;
  rode.push_back(startGrid);
  TraverseItem(startX, startY);
  bool closed = Traverse();
  for (int32_t k = 0; k < MaxTraverseCount; ++k) {
    Grid* t = rode.back();
    if (t == endGrid) return GetRode();
    // Nothing was closed: the top is expanded already and nothing is open, so the remaining
    // turns would change nothing.
    if (!closed) return std::nullopt;
    TraverseItem(t->x, t->y);
    closed = Traverse();
  }
  return std::nullopt;
}

std::vector<Engine::Vector2> AStar::GetRode() const {
  // Parents close before their children, so the parent chain is the closing stack's route.
  std::vector<Engine::Vector2> route;
  // The chain ends at the start cell, which is closed before any neighbour is expanded and so
  // never gets a parent. The route therefore includes both the start and the end.
  for (const Grid* n = rode.back(); n; n = n->parentGrid)
    route.push_back({static_cast<float>(n->x), static_cast<float>(n->y)});
  std::reverse(route.begin(), route.end());
  return route;
}

}  // namespace Halvorn
