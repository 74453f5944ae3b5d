#pragma once
// A* over square cells with eight neighbours. Nodes are ranked by a weighted mix of path cost
// and a Manhattan estimate, (1 - GhRate) * h + GhRate * g, and the search gives up after
// MaxTraverseCount expansions past the first. Which cells are blocked, the bounds and the cost of
// a diagonal step come from a grid delegate. Main thread only: the node pool is shared without a
// lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Vector2.h"
#include "queues/IPoolCallback.h"
#include "queues/Pool.h"

namespace Halvorn {

class AStar {
 public:
  // What the search asks of the grid, in slot order.
  class IGridDelegate {
   public:
    virtual ~IGridDelegate() = default;
    virtual bool IsHinder(int32_t x, int32_t y) = 0;
    // Smallest and largest allowed cell coordinates, both inclusive.
    virtual Engine::Vector2 GetMinXY() = 0;
    virtual Engine::Vector2 GetMaxXY() = 0;
    // Cost of a diagonal step in straight steps.
    virtual float GetCornerRate() = 0;
  };

  // One search node; recycled through GridPool.
  class Grid : public IPoolCallback {
   public:
    // Declared here so the pool below can see the node is default-constructible while AStar is
    // still being defined.
    Grid() noexcept;
    int32_t x = 0, y = 0;
    float g = 0.f, h = 0.f, all = 0.f;
    bool isHinder = false;
    Grid* parentGrid = nullptr;

    void Reset(int32_t x_, int32_t y_, bool isHinder_);
    // Manhattan distance to `other`.
    int32_t GetGH(const Grid& other) const;
    void OnReuse() override {}
    void OnReturn() override {}

   private:
    friend class AStar;
    enum class State : uint8_t { None, Open, Closed };
    State state = State::None;
    uint32_t openSeq = 0;  // position in the open list: ties go to the earlier one
  };

  static constexpr int32_t GridLen = 10;
  static constexpr int32_t MaxTraverseCount = 120;
  static inline Pool<Grid> GridPool;

  AStar(std::shared_ptr<IGridDelegate> gridDelegate, float ghRate);
  ~AStar();
  AStar(const AStar&) = delete;
  AStar& operator=(const AStar&) = delete;

  // The route from (startX, startY) to (endX, endY), both included, or none.
  static std::optional<std::vector<Engine::Vector2>> GetRoute(int32_t startX, int32_t startY, int32_t endX,
                                                              int32_t endY, std::shared_ptr<IGridDelegate> gridDelegate,
                                                              float ghRate);
  // One search; it starts from a clean state, so one instance serves many searches. A start equal
  // to the end is the one-cell route. No route, or one the expansion limit cuts off, is none.
  std::optional<std::vector<Engine::Vector2>> Start(int32_t startX, int32_t startY, int32_t endX, int32_t endY);
  // Hands every node of the last search back to GridPool. Start and Reset from inside the
  // delegate during a search raise std::logic_error.
  void Reset();

  const std::shared_ptr<IGridDelegate>& GridDelegate() const { return gridDelegate_; }
  void SetGridDelegate(std::shared_ptr<IGridDelegate> d) { gridDelegate_ = std::move(d); }
  float GhRate() const { return ghRate_; }
  void SetGhRate(float v) { ghRate_ = v; }
  // Read at construction; gridCornerLen does not follow later writes.
  float CornerRate() const { return cornerRate_; }
  void SetCornerRate(float v) { cornerRate_ = v; }

  // Delegate bounds as cells: truncated toward zero; beyond the 32-bit range saturated, NaN and
  // infinities the smallest 32-bit integer (as the engine's float-to-int conversion gives).
  static int32_t ToCell(float v);

 private:
  Grid* GetGrid(int32_t x, int32_t y);
  static size_t SlotOf(uint64_t key);
  void GrowCache();
  void TraverseItem(int32_t i, int32_t j);
  // Closes the best open node; false when none is open.
  bool Traverse();
  float Step(const Grid& from, const Grid& to) const;
  float GetLength(const Grid& from, const Grid& to) const;
  float SetNodeData(Grid& n);
  std::vector<Engine::Vector2> GetRode() const;

  // The open set as a heap of (all, openSeq) snapshots; an entry whose node was rescored or
  // closed since is stale and skipped. Popping the least (all, openSeq) picks exactly the first
  // open node with the smallest total in list order.
  struct OpenEntry {
    float all;
    uint32_t seq;
    Grid* grid;
  };
  void PushOpen(Grid* n);

  std::shared_ptr<IGridDelegate> gridDelegate_;
  float ghRate_ = 0.f;
  float cornerRate_ = 0.f;
  float gridCornerLen_ = 0.f;

  std::vector<OpenEntry> openGrids;
  std::vector<Grid*> rode;  // closed nodes in the order of closing, the start first
  // The nodes of this search: owned in gridCache, found by cell through an open-addressing
  // table whose slots are valid only when stamped with the current search's generation.
  struct CacheSlot {
    uint64_t key = 0;
    uint32_t generation = 0;
    uint32_t index = 0;
  };
  std::vector<std::shared_ptr<Grid>> gridCache;
  std::vector<CacheSlot> cacheSlots;
  uint32_t generation = 1;
  uint32_t nextSeq = 0;
  Grid* startGrid = nullptr;
  Grid* endGrid = nullptr;
  bool searching_ = false;  // a delegate calling back into this search is refused
  int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
};

inline AStar::Grid::Grid() noexcept = default;

}  // namespace Halvorn
