// 10,000 route searches on the city grid (all nine areas unlocked, blocking and walkable
// rectangles scattered over it, routes short enough to finish within the expansion limit):
// AStar against a textbook binary-heap A* on the same grid, with the same weighting, neighbour
// order and expansion limit. Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "city/grid/AStar.h"
#include "city/grid/CityDataManager.h"

namespace {

using Halvorn::AStar;
using Halvorn::CityDataManager;

constexpr int kSearches = 10000;
// Share of the path cost g in a cell's total; the distance guess h gets the rest, 0.4. Both
// searches take this same value, since another weighting could pick other routes.
constexpr float kGhRate = 0.6f;

struct Trip {
  int32_t sx, sy, ex, ey;
};

// The city and the trips that both searches share, built once from a fixed seed so that the two
// are timed on the same work.
struct World {
  std::shared_ptr<CityDataManager> city = std::make_shared<CityDataManager>();
  std::vector<Trip> trips;
  World() {
    // Ids run from 1, so row 0 of the origin table is only a filler that lets the id index it
    // directly.
    for (int32_t id = 1; id <= 9; ++id) {
      // Origins by the fixed layout: ids by row from the bottom.
      static const int32_t origin[10][2] = {{0, 0},   {0, 40}, {20, 40}, {20, 20}, {0, 20},
                                            {0, 0},   {20, 0}, {40, 0},  {40, 20}, {40, 40}};
      city->AddUnlockedArea(id, origin[id][0], origin[id][1]);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pos(0, 57), size(1, 4), coin(0, 2);
    for (int32_t id = 1; id <= 140; ++id) city->AddGrid(id, pos(rng), pos(rng), size(rng), size(rng), coin(rng) != 0);
    std::uniform_int_distribution<int32_t> cell(0, 59), step(-7, 7);
    // Draws until there are enough trips, as those ending on a blocked cell are thrown away. The
    // start is not tested, so a trip may begin on a blocked cell.
    while (static_cast<int>(trips.size()) < kSearches) {
      Trip t{cell(rng), cell(rng), 0, 0};
      // The end lies at most 7 cells from the start on either axis, and clamping holds it to
      // 0..59: a start at 57 with a step of 5 ends at 59. Start and end may coincide.
      t.ex = std::clamp(t.sx + step(rng), 0, 59);
      t.ey = std::clamp(t.sy + step(rng), 0, 59);
      if (city->IsHinder(t.ex, t.ey)) continue;
      trips.push_back(t);
    }
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Textbook A*: a binary heap of (total, order) with lazy deletion and a hash map of node records.
class TextbookAStar {
 public:
  // A straight step costs 10 and a diagonal one 10 times the grid's corner rate. The grid is held
  // by reference and must outlive the search.
  TextbookAStar(AStar::IGridDelegate& grid, float ghRate) : grid_(grid), ghRate_(ghRate) {
    corner_ = grid.GetCornerRate() * 10.f;
  }

  // Gives the cells from start to end, both included, or nullopt when the heap runs dry or the
  // expansion limit is hit. Records and heap are emptied first, so calls do not affect one
  // another.
  std::optional<std::vector<Engine::Vector2>> Route(int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    nodes_.clear();
    heap_ = {};
    const auto lo = grid_.GetMinXY(), hi = grid_.GetMaxXY();
    const int32_t minX = AStar::ToCell(lo.x), minY = AStar::ToCell(lo.y);
    const int32_t maxX = AStar::ToCell(hi.x), maxY = AStar::ToCell(hi.y);
    if (sx == ex && sy == ey) return std::vector<Engine::Vector2>{{float(sx), float(sy)}};
    uint32_t order = 0;
    Node& start = At(sx, sy);
    // Closing the start without opening it keeps it from being entered again and gives Build its
    // stopping mark.
    start.closed = true;
    uint64_t current = Key(sx, sy);
    // Turn 0 expands the start. The goal is tested at the top of a turn, so one picked at the end
    // of the last turn still counts as not found.
    for (int turn = 0; turn <= AStar::MaxTraverseCount; ++turn) {
      // This reference stays good while At adds neighbours below, because an unordered_map does
      // not move its elements when it rehashes.
      Node& c = nodes_[current];
      int32_t cx = int32_t(current >> 32), cy = int32_t(uint32_t(current));
      if (turn > 0 && cx == ex && cy == ey) return Build(current);
      // Walking x outside and y inside fixes the order numbers, and so which of two equal totals
      // is taken first. Another order could give different routes of equal cost.
      for (int32_t x = std::max(cx - 1, minX); x <= std::min(cx + 1, maxX); ++x)
        for (int32_t y = std::max(cy - 1, minY); y <= std::min(cy + 1, maxY); ++y) {
          if (x == cx && y == cy) continue;
          Node& n = At(x, y);
          if (n.closed || n.hinder) continue;
          float g = c.g + ((x != cx && y != cy) ? corner_ : 10.f);
          float h = 10.f * float(std::abs(x - ex) + std::abs(y - ey));
          // With the rate at 0.6, a straight first step that leaves 3 cells to go has g = 10 and h
          // = 30, so f = 0.4 * 30 + 0.6 * 10 = 18.
          float f = (1.f - ghRate_) * h + ghRate_ * g;
          // h is fixed for a cell, so a lower f means a cheaper way to it. An equal one keeps the
          // earlier parent.
          if (n.open && !(n.f > f)) continue;
          // The number is given once, at first opening; a later improvement keeps its place among
          // ties.
          if (!n.open) n.order = order++;
          n.open = true;
          n.g = g;
          n.f = f;
          n.parent = current;
          // An improved cell is pushed again and its old entry stays in the heap, to be dropped
          // when it surfaces.
          heap_.push({f, n.order, Key(x, y)});
        }
      bool found = false;
      while (!heap_.empty()) {
        Entry e = heap_.top();
        heap_.pop();
        Node& n = nodes_[e.key];
        // A cell pushed at 24 and then at 21 is closed by the 21 entry, and the 24 one is skipped
        // here. The exact float test works because entry and record hold the same stored value.
        if (n.closed || n.f != e.f) continue;
        n.closed = true;
        current = e.key;
        found = true;
        break;
      }
      if (!found) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  struct Node {
    float g = 0.f, f = 0.f;
    uint64_t parent = 0;
    uint32_t order = 0;
    bool open = false, closed = false, hinder = false, root = true;
  };
  struct Entry {
    float f;
    uint32_t order;
    uint64_t key;
    // priority_queue puts its largest element on top, so the comparison is reversed: (18, order 0)
    // comes out before (18, order 3), and both before (20, order 1).
    bool operator<(const Entry& o) const { return f > o.f || (f == o.f && order > o.order); }
  };
  // x fills the high 32 bits and y the low ones. Going through uint32_t stops a negative y from
  // spreading its sign bits over x.
  static uint64_t Key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
  Node& At(int32_t x, int32_t y) {
    // The grid is asked about a cell only when its record is first made, so at most once per
    // route.
    auto [it, added] = nodes_.try_emplace(Key(x, y));
    if (added) it->second.hinder = grid_.IsHinder(x, y);
    return it->second;
  }
  // Follows the parents back from the goal, then reverses the list so that it starts at the start.
  std::vector<Engine::Vector2> Build(uint64_t key) {
    std::vector<Engine::Vector2> route;
    for (;;) {
      route.push_back({float(int32_t(key >> 32)), float(int32_t(uint32_t(key)))});
      const Node& n = nodes_[key];
      if (!n.open) break;  // the start is never opened
      key = n.parent;
    }
    std::reverse(route.begin(), route.end());
    return route;
  }

  AStar::IGridDelegate& grid_;
  float ghRate_, corner_;
  std::unordered_map<uint64_t, Node> nodes_;
  std::priority_queue<Entry> heap_;
};

// Runs every trip through `route` once per iteration.
template <class Route>
void RunTrips(benchmark::State& state, Route route) {
  // Summing the route lengths keeps the searches from being optimised away, and the per-iteration
  // figure should match between the two benchmarks. A search without a route adds 0.
  size_t steps = 0;
  for (auto _ : state)
    for (const Trip& t : TheWorld().trips) {
      auto r = route(t);
      steps += r ? r->size() : 0;
    }
  benchmark::DoNotOptimize(steps);
  state.counters["steps/run"] = double(steps) / double(state.iterations());
}

void BM_AStar_Routes(benchmark::State& state) {
  // Made once outside the timed loop, as the baseline's searcher is, so construction is not
  // measured.
  AStar search(TheWorld().city, kGhRate);
  RunTrips(state, [&](const Trip& t) { return search.Start(t.sx, t.sy, t.ex, t.ey); });
}

void BM_Baseline_Routes(benchmark::State& state) {
  TextbookAStar search(*TheWorld().city, kGhRate);
  RunTrips(state, [&](const Trip& t) { return search.Route(t.sx, t.sy, t.ex, t.ey); });
}

BENCHMARK(BM_AStar_Routes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Routes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Both searches must agree on every route before their times mean anything.
  World& w = TheWorld();
  AStar ours(w.city, kGhRate);
  TextbookAStar theirs(*w.city, kGhRate);
  int routed = 0, differ = 0;
  for (const Trip& t : w.trips) {
    auto a = ours.Start(t.sx, t.sy, t.ex, t.ey);
    auto b = theirs.Route(t.sx, t.sy, t.ex, t.ey);
    routed += a.has_value();
    // Two failures compare equal; otherwise the cells must match one by one. The count is only
    // printed and does not stop the run.
    differ += a != b;
  }
  std::printf("%d of %d searches found a route; %d differ from the baseline's\n", routed, kSearches, differ);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("10,000 city routes, AStar vs textbook binary-heap A*", "BM_AStar_Routes", "BM_Baseline_Routes");
  benchmark::Shutdown();
  return 0;
}
