// Path finding over grids drawn as text: '#' blocked, 'S' start, 'E' end, anything else free.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "city/grid/AStar.h"

namespace Halvorn {
namespace {

using Engine::Vector2;
// The square root of 2, so a diagonal step costs about 14.14 where a straight one costs 10.
constexpr float kCorner = 1.4142135f;

// A grid drawn as rows of text; row r is y = r, column c is x = c. Records every cell asked.
class TextGrid : public AStar::IGridDelegate {
 public:
  // Start and end stay at (-1, -1) when the drawing has no 'S' or 'E'; tests on such grids pass
  // their own coordinates.
  explicit TextGrid(std::vector<std::string> rows, float cornerRate = kCorner)
      : rows(std::move(rows)), cornerRate(cornerRate) {
    for (int y = 0; y < static_cast<int>(this->rows.size()); ++y)
      for (int x = 0; x < static_cast<int>(this->rows[y].size()); ++x) {
        if (this->rows[y][x] == 'S') start = {x, y};
        if (this->rows[y][x] == 'E') end = {x, y};
      }
  }
  // Records the question before answering, so cells outside the drawing show up in asked as well;
  // they count as blocked.
  bool IsHinder(int32_t x, int32_t y) override {
    asked.insert({x, y});
    return !Inside(x, y) || rows[y][x] == '#';
  }
  Vector2 GetMinXY() override { return {0.f, 0.f}; }
  // The last column and row, inclusive. The width comes from the first row, so the drawing needs
  // at least one row and rows of equal length.
  Vector2 GetMaxXY() override {
    return {static_cast<float>(rows[0].size() - 1), static_cast<float>(rows.size() - 1)};
  }
  float GetCornerRate() override { return cornerRate; }

  bool Inside(int x, int y) const {
    return y >= 0 && y < static_cast<int>(rows.size()) && x >= 0 && x < static_cast<int>(rows[y].size());
  }
  // The same answer as IsHinder without the recording, so the reference search and the route check
  // leave asked untouched.
  bool Blocked(int x, int y) const { return !Inside(x, y) || rows[y][x] == '#'; }

  std::vector<std::string> rows;
  float cornerRate;
  std::pair<int, int> start{-1, -1}, end{-1, -1};
  std::set<std::pair<int, int>> asked;
};

float StepCost(int dx, int dy, float corner) { return (dx != 0 && dy != 0) ? corner * 10.f : 10.f; }

// Plain Dijkstra over the same moves: eight neighbours in the grid, the start never tested.
std::optional<float> Dijkstra(const TextGrid& g, std::pair<int, int> from, std::pair<int, int> to) {
  using Item = std::pair<float, std::pair<int, int>>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  std::map<std::pair<int, int>, float> best;
  best[from] = 0.f;
  queue.push({0.f, from});
  while (!queue.empty()) {
    auto [d, cell] = queue.top();
    queue.pop();
    // A cell is queued again each time a cheaper way to it turns up; the dearer leftovers are
    // skipped here.
    if (d > best[cell]) continue;
    // Tested on leaving the queue, not on entering it: step costs are positive, so only now is the
    // distance final.
    if (cell == to) return d;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        std::pair<int, int> n{cell.first + dx, cell.second + dy};
        // Only the target cell of a step is tested, so a diagonal between two blocked cells is
        // allowed.
        if ((dx == 0 && dy == 0) || g.Blocked(n.first, n.second)) continue;
        float nd = d + StepCost(dx, dy, g.cornerRate);
        auto it = best.find(n);
        if (it == best.end() || nd < it->second) {
          best[n] = nd;
          queue.push({nd, n});
        }
      }
  }
  return std::nullopt;
}

// Checks that the route runs from start to end by steps to free neighbours; returns its cost.
float CheckRoute(const TextGrid& g, const std::vector<Vector2>& route) {
  EXPECT_FALSE(route.empty());
  // EXPECT_FALSE records the failure but carries on, and front() on an empty vector is undefined.
  if (route.empty()) return 0.f;
  EXPECT_EQ(route.front(), Vector2(g.start.first, g.start.second));
  EXPECT_EQ(route.back(), Vector2(g.end.first, g.end.second));
  float cost = 0.f;
  // Starts at 1, so the start cell is not checked for being blocked; one case draws it that way.
  for (size_t i = 1; i < route.size(); ++i) {
    int dx = static_cast<int>(route[i].x - route[i - 1].x), dy = static_cast<int>(route[i].y - route[i - 1].y);
    EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << "step " << i << " is not to a neighbour";
    EXPECT_FALSE(g.Blocked(static_cast<int>(route[i].x), static_cast<int>(route[i].y))) << "step " << i;
    cost += StepCost(dx, dy, g.cornerRate);
  }
  return cost;
}

// The name is also a key: the test below looks for two of them and blocks the end or the start of
// that grid.
struct Case {
  const char* name;
  std::vector<std::string> rows;
  bool routed;
};

// In the diagonal case both straight ways out of (0, 0) are blocked, so the one possible first
// step is to (1, 1). In the case without a route the start sits in a sealed 3 x 2 pocket.
const std::vector<Case> kCases = {
    {"open field", {"S.......", "........", "........", ".......E"}, true},
    {"wall with a gap",
     {"S...#...", "....#...", "....#...", "........", "....#..E"},
     true},
    {"wall around a corner", {"S.#.....", "..#.###.", "..#...#.", "..###.#.", "......#E"}, true},
    {"diagonal past blocked corners", {"S#..", "#...", "...E"}, true},
    {"no route", {"S..#...", "...#...", "####...", "......E"}, false},
    {"blocked end", {"S...", "....", "...E"}, false},  // the end cell is drawn blocked below
    {"start on a blocked cell", {"S...", "....", "...E"}, true},  // the start is drawn blocked below
};

TEST(AStarTest, RoutesOverTextGridsAreValidAndOptimal) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextGrid g(c.rows);
    // Blocked after construction, because the constructor has to see the letter to record the
    // position.
    if (std::string(c.name) == "blocked end") g.rows[g.end.second][g.end.first] = '#';
    if (std::string(c.name) == "start on a blocked cell") g.rows[g.start.second][g.start.first] = '#';
    auto shortest = Dijkstra(g, g.start, g.end);
    // GhRate 0.6 keeps the weighted estimate below the true cost (at most 2/3 of ten per
    // Manhattan step), so A* returns a shortest route; GhRate 1 is Dijkstra itself.
    for (float ghRate : {0.6f, 1.f}) {
      auto route = AStar::GetRoute(g.start.first, g.start.second, g.end.first, g.end.second,
                                   std::make_shared<TextGrid>(g), ghRate);
      ASSERT_EQ(route.has_value(), c.routed) << "ghRate " << ghRate;
      ASSERT_EQ(shortest.has_value(), c.routed);
      if (!route) continue;
      // Compares costs rather than cells, since several routes can share the shortest cost.
      EXPECT_NEAR(CheckRoute(g, *route), *shortest, 1e-3f) << "ghRate " << ghRate;
    }
    // A greedy weighting still gives a valid route where one exists (not always the shortest).
    auto greedy = AStar::GetRoute(g.start.first, g.start.second, g.end.first, g.end.second,
                                  std::make_shared<TextGrid>(g), 0.f);
    ASSERT_EQ(greedy.has_value(), c.routed);
    if (greedy) CheckRoute(g, *greedy);
  }
}

TEST(AStarTest, ExpansionLimitCutsOffLongRoutes) {
  // In a corridor the n-th turn closes the cell n + 1 steps on, so 120 turns reach x = 120.
  std::string row(200, '.');
  auto grid = std::make_shared<TextGrid>(std::vector<std::string>{row});
  // The corridor is free up to x = 199, so only the limit can stop the search.
  AStar search(grid, 0.5f);
  auto reached = search.Start(0, 0, 120, 0);
  ASSERT_TRUE(reached.has_value());
  EXPECT_EQ(reached->size(), 121u);
  EXPECT_FALSE(search.Start(0, 0, 121, 0).has_value()) << "a cut-off search is none, not a partial route";
  EXPECT_TRUE(search.Start(0, 0, 30, 0).has_value()) << "the instance starts afresh after a cut-off search";
}

TEST(AStarTest, EqualTotalsKeepTheEarlierOpenNode) {
  // Both ways round the block cost the same; (1, 0) is opened before (1, 2), so it wins.
  TextGrid g({"...", "S#E", "..."});
  // Either way is two diagonals, about 28.28, and GhRate 1 leaves no estimate to break the tie.
  auto route = AStar::GetRoute(0, 1, 2, 1, std::make_shared<TextGrid>(g), 1.f);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(*route, (std::vector<Vector2>{{0, 1}, {1, 0}, {2, 1}}));
}

TEST(AStarTest, DiagonalStepsCostTheCornerRate) {
  TextGrid g({"S..", "...", "..E"});
  auto route = AStar::GetRoute(0, 0, 2, 2, std::make_shared<TextGrid>(g), 1.f);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(*route, (std::vector<Vector2>{{0, 0}, {1, 1}, {2, 2}}));
  // With diagonals dearer than two straight steps the route goes round.
  TextGrid dear({"S..", "...", "..E"}, 2.5f);
  route = AStar::GetRoute(0, 0, 2, 2, std::make_shared<TextGrid>(dear), 1.f);
  ASSERT_TRUE(route.has_value());
  // A diagonal now costs 25 against 20 for the two straight steps it replaces, so four straight
  // steps win with 40. Several such routes tie, hence the size and cost are checked and not the
  // cells.
  EXPECT_EQ(route->size(), 5u);
  EXPECT_NEAR(CheckRoute(dear, *route), 40.f, 1e-4f);
}

TEST(AStarTest, StartEqualToEndIsTheOneCellRoute) {
  // The second grid walls the start in, so the answer cannot depend on opening a neighbour.
  for (auto rows : {std::vector<std::string>{"...", ".S.", "..."}, std::vector<std::string>{"###", "#S#", "###"}}) {
    auto route = AStar::GetRoute(1, 1, 1, 1, std::make_shared<TextGrid>(rows), 0.5f);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(*route, (std::vector<Vector2>{{1, 1}}));
  }
}

TEST(AStarTest, BoundsAreInclusiveAndNothingOutsideIsAsked) {
  // The delegate's bounds are the inner 3 x 3 of a free 7 x 7 field.
  class Inner : public TextGrid {
   public:
    using TextGrid::TextGrid;
    Vector2 GetMinXY() override { return {2.f, 2.f}; }
    Vector2 GetMaxXY() override { return {4.9f, 4.9f}; }  // truncated to 4
  };
  // All 49 cells are free, so only the bounds can keep the search inside. The search shares this
  // object rather than a copy, so asked can be read afterwards.
  auto g = std::make_shared<Inner>(std::vector<std::string>(7, std::string(7, '.')));
  AStar search(g, 0.6f);
  auto route = search.Start(2, 2, 4, 4);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(*route, (std::vector<Vector2>{{2, 2}, {3, 3}, {4, 4}}));
  for (auto [x, y] : g->asked) {
    EXPECT_TRUE(x >= 2 && x <= 4 && y >= 2 && y <= 4) << x << "," << y;
  }
  g->asked.clear();
  EXPECT_FALSE(search.Start(2, 2, 5, 5).has_value()) << "the end lies outside the bounds";
}

TEST(AStarTest, OneInstanceServesManySearches) {
  auto g = std::make_shared<TextGrid>(std::vector<std::string>{"S...#...", "....#...", "........", "....#..E"});
  AStar shared(g, 0.6f);
  // Each trip has to cross column 4 through its one free cell (4, 2). The last repeats the first,
  // so leftovers from the trips between would show as a different route.
  const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> trips = {
      {{0, 0}, {7, 3}}, {{7, 0}, {0, 3}}, {{3, 3}, {5, 0}}, {{0, 0}, {7, 3}}};
  for (auto [from, to] : trips) {
    auto again = shared.Start(from.first, from.second, to.first, to.second);
    auto fresh = AStar::GetRoute(from.first, from.second, to.first, to.second, g, 0.6f);
    ASSERT_TRUE(again.has_value());
    // Compares cell by cell, so ties must break the same way too.
    EXPECT_EQ(*again, *fresh);
  }
  shared.Reset();
  EXPECT_EQ(*shared.Start(0, 0, 7, 3), *AStar::GetRoute(0, 0, 7, 3, g, 0.6f));
}

TEST(AStarTest, PropertiesAndCornerRateFixedAtConstruction) {
  auto g = std::make_shared<TextGrid>(std::vector<std::string>{"S..", "...", "..E"});
  AStar search(g, 1.f);
  EXPECT_FLOAT_EQ(search.CornerRate(), kCorner);
  search.SetCornerRate(5.f);  // the step cost keeps the rate read at construction
  // At rate 5 a diagonal would cost 50 against 20 and the route would have five cells; three cells
  // show that the rate from construction is in use.
  EXPECT_EQ(search.Start(0, 0, 2, 2)->size(), 3u);
  search.SetGhRate(0.f);
  EXPECT_EQ(search.GhRate(), 0.f);
  EXPECT_EQ(search.GridDelegate(), g);
  search.SetGridDelegate(nullptr);
  EXPECT_FALSE(search.Start(0, 0, 2, 2).has_value());
}

TEST(AStarTest, CellConversionTruncatesAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Fractions drop towards zero and finite values beyond the range go to the nearer limit, while
  // both infinities and NaN give the minimum. The float nearest to 2147483647 is 2147483648, one
  // past the maximum, hence hi.
  const std::vector<std::pair<float, int32_t>> cases = {
      {2.9f, 2}, {-2.9f, -2}, {0.f, 0}, {3e9f, hi}, {-3e9f, lo}, {2147483647.f, hi},
      {inf, lo}, {-inf, lo}, {std::nanf(""), lo}};
  for (auto [v, want] : cases) EXPECT_EQ(AStar::ToCell(v), want) << v;
}

TEST(AStarTest, DelegateErrorsAndReentryLeaveTheInstanceUsable) {
  class Throwing : public TextGrid {
   public:
    using TextGrid::TextGrid;
    bool IsHinder(int32_t x, int32_t y) override {
      if (x == 2 && y == 2 && armed) throw std::runtime_error("grid gone");
      // Calls back into the search that is asking. An accepted nested search would ask the grid
      // again and nest without end, so the instance has to refuse it.
      if (reenter && search) search->Start(0, 0, 1, 1);
      return TextGrid::IsHinder(x, y);
    }
    bool armed = true;
    bool reenter = false;
    AStar* search = nullptr;
  };
  auto g = std::make_shared<Throwing>(std::vector<std::string>{"S...", "....", "...E"});
  AStar search(g, 0.6f);
  // Set after construction, since the search needs the grid first.
  g->search = &search;
  EXPECT_THROW(search.Start(0, 0, 3, 2), std::runtime_error);
  g->armed = false;
  // Each failure is followed by a search that must succeed, which shows that the throw left
  // nothing behind to block the next one.
  EXPECT_TRUE(search.Start(0, 0, 3, 2).has_value());
  g->reenter = true;
  EXPECT_THROW(search.Start(0, 0, 3, 1), std::logic_error);
  g->reenter = false;
  EXPECT_TRUE(search.Start(0, 0, 3, 1).has_value());
}

}  // namespace
}  // namespace Halvorn
