// The city grid model: area layout, unlocked areas, blocking rectangles, and routes over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "city/grid/AStar.h"
#include "city/grid/CityDataManager.h"

namespace Halvorn {
namespace {

using Engine::Vector2;

// The rows pin a layout of three by three blocks, each 20 cells wide and high. Read from y = 0
// upward, the ids run 5, 6, 7, then 4, 3, 8, then 1, 2, 9, so they do not follow from the position
// by a simple formula.
TEST(CityDataManagerTest, AreaIdsFollowTheFixedLayout) {
  // Integer division gives -19 / 20 = 0, which still lands in area 5, while -20 / 20 = -1 falls
  // off the layout. The smallest int has no positive counterpart, so a lookup that negated it
  // would overflow.
  const std::vector<std::pair<std::pair<int, int>, std::optional<int32_t>>> cases = {
      {{20, 45}, 2}, {{45, 0}, 7},  {{60, 0}, std::nullopt}, {{0, 40}, 1},  {{59, 59}, 9},
      {{25, 25}, 3}, {{5, 25}, 4},  {{45, 25}, 8},           {{25, 5}, 6},  {{0, 0}, 5},
      {{-19, -19}, 5} /* truncation toward zero */,          {{-20, 0}, std::nullopt},
      {{0, 60}, std::nullopt},      {{std::numeric_limits<int32_t>::min(), 0}, std::nullopt}};
  for (auto [cell, id] : cases)
    EXPECT_EQ(CityDataManager::GetAreaIdByPos(cell.first, cell.second), id) << cell.first << "," << cell.second;
}

TEST(CityDataManagerTest, LockedAreasBlockAndRectanglesBlockWhileAnyCoveringOneDoes) {
  CityDataManager city;
  EXPECT_TRUE(city.IsHinder(5, 5)) << "nothing unlocked";
  city.AddUnlockedArea(5, 0, 0);
  EXPECT_FALSE(city.IsHinder(5, 5));
  EXPECT_TRUE(city.IsHinder(25, 5)) << "area 6 is locked";

  // Cell (6, 5) ends up under all three rectangles and (5, 5) under the first two, so the removals
  // below show whether each cell keeps its full list of covering rectangles.
  city.AddGrid(1, 4, 4, 3, 2, true);    // cells 4..6 x 4..5
  city.AddGrid(2, 5, 5, 2, 2, false);   // overlaps (5, 5), (6, 5)
  city.AddGrid(3, 6, 5, 1, 1, true);    // covers (6, 5) too
  EXPECT_TRUE(city.IsHinder(4, 4));
  EXPECT_TRUE(city.IsHinder(6, 5));
  EXPECT_FALSE(city.IsHinder(5, 6)) << "a rectangle that does not block";
  // The right edge is exclusive: 4 + 3 = 7 is the first column outside rectangle 1.
  EXPECT_FALSE(city.IsHinder(7, 4));

  EXPECT_TRUE(city.RemoveGrid(1));
  // Rectangle 2 still covers this cell, but it does not block, so removing rectangle 1 frees it.
  EXPECT_FALSE(city.IsHinder(5, 5));
  EXPECT_TRUE(city.IsHinder(6, 5)) << "the other blocking rectangle stays in force";
  EXPECT_TRUE(city.RemoveGrid(3));
  EXPECT_FALSE(city.IsHinder(6, 5));
  EXPECT_FALSE(city.RemoveGrid(3)) << "already gone";

  city.ClearAreas();
  // The one rectangle left over this cell does not block; the cell is refused because its area is
  // locked again.
  EXPECT_TRUE(city.IsHinder(5, 6));
  EXPECT_EQ(city.gridDic().size(), 1u) << "clearing areas keeps the rectangles";
}

TEST(CityDataManagerTest, RemoveHandsOutTheRectangle) {
  CityDataManager city;
  city.AddGrid(7, 1, 2, 3, 4, true);
  // The pointer starts out non-null so that a failed removal has to clear it, rather than leave a
  // stale rectangle for the caller to read.
  std::shared_ptr<CityDataManager::Grid> out = std::make_shared<CityDataManager::Grid>();
  EXPECT_FALSE(city.RemoveGrid(8, out));
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(city.RemoveGrid(7, out));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->id, 7);
  EXPECT_EQ(out->width, 3);
  // From x = 1 with width 3 and y = 2 with height 4 the cells are 1..3 by 2..5, so (3, 5) is the
  // last corner inside and x = 4 is outside.
  EXPECT_TRUE(out->Contains(3, 5));
  EXPECT_FALSE(out->Contains(4, 5));
  EXPECT_EQ(city.CellCount(), 0u) << "no cell still lists it";
}

TEST(CityDataManagerTest, ResetMovesKeepingOrSettingTheBlockingFlag) {
  CityDataManager city;
  city.AddUnlockedArea(5, 0, 0);
  city.AddGrid(1, 2, 2, 1, 1, true);
  city.ResetGrid(1, 8, 8, 2, 2);
  EXPECT_FALSE(city.IsHinder(2, 2));
  // Cells 8..9 on both axes are covered after the move, so (9, 9) checks the new size as well as
  // the new place.
  EXPECT_TRUE(city.IsHinder(9, 9)) << "the five-argument form keeps the flag";
  city.ResetGrid(42, 3, 3, 1, 1);
  EXPECT_EQ(city.gridDic().count(42), 0u) << "an unknown id changes nothing";
  city.ResetGrid(1, 8, 8, 2, 2, false);
  EXPECT_FALSE(city.IsHinder(9, 9));
  city.ResetGrid(43, 3, 3, 1, 1, true);
  EXPECT_TRUE(city.IsHinder(3, 3)) << "the six-argument form adds an unknown id";
}

TEST(CityDataManagerTest, DuplicateIdsAreRefusedAndTheFirstStays) {
  CityDataManager city;
  city.AddUnlockedArea(5, 0, 0);
  EXPECT_THROW(city.AddUnlockedArea(5, 20, 0), std::invalid_argument);
  EXPECT_EQ(city.unlockedAreas().at(5).x, 0);
  city.AddGrid(1, 2, 2, 1, 1, true);
  EXPECT_THROW(city.AddGrid(1, 3, 3, 1, 1, false), std::invalid_argument);
  EXPECT_TRUE(city.IsHinder(2, 2));
  EXPECT_FALSE(city.IsHinder(3, 3));
  // The refused rectangle at (3, 3) must leave no cell entry behind, so the count stays at the
  // single cell of the first one.
  EXPECT_EQ(city.CellCount(), 1u);
}

TEST(CityDataManagerTest, EmptyAndHugeRectangles) {
  CityDataManager city;
  city.AddUnlockedArea(5, 0, 0);
  // A zero width or a negative height covers no cell, so neither rectangle may block its own
  // origin.
  city.AddGrid(1, 0, 0, 0, 5, true);
  city.AddGrid(2, 0, 0, 5, -1, true);
  EXPECT_EQ(city.CellCount(), 0u);
  EXPECT_FALSE(city.IsHinder(0, 0));
  // Only cells of the layout are stored: everything beyond is blocked anyway.
  const int32_t big = std::numeric_limits<int32_t>::max();
  // Stored cell by cell this would take about 2^62 entries, so it has to be clipped to the layout
  // first. The far edge, -1000 plus the largest int, still fits in an int.
  city.AddGrid(3, -1000, -1000, big, big, true);
  // Rounding toward zero makes -19..59 the valid coordinates on each axis, which is 79 values.
  EXPECT_LE(city.CellCount(), 79u * 79u);
  EXPECT_TRUE(city.IsHinder(0, 0));
  EXPECT_TRUE(city.RemoveGrid(3));
  EXPECT_EQ(city.CellCount(), 0u);
}

TEST(CityDataManagerTest, BoundsSpanTheUnlockedAreas) {
  CityDataManager city;
  Vector2 lo = city.GetMinXY(), hi = city.GetMaxXY();
  // With the minimum above the maximum, a search range built from the two is empty, and the route
  // request below finds nothing.
  EXPECT_GT(AStar::ToCell(lo.x), AStar::ToCell(hi.x)) << "no area: no cell at all";
  EXPECT_FALSE(AStar::GetRoute(0, 0, 1, 1, std::make_shared<CityDataManager>(), 0.6f).has_value());
  city.AddUnlockedArea(5, 0, 0);
  city.AddUnlockedArea(3, 20, 20);
  EXPECT_EQ(city.GetMinXY(), Vector2(0, 0));
  // Area 3 starts at 20 and is 20 cells wide, so its last cell is 39. The bounds are one box
  // around both areas, and it also takes in areas 4 and 6, which stay locked.
  EXPECT_EQ(city.GetMaxXY(), Vector2(39, 39));
  EXPECT_FLOAT_EQ(city.GetCornerRate(), 1.4142135f);
}

TEST(CityDataManagerTest, RoutesGoAroundBlockingRectanglesAndLockedAreas) {
  auto city = std::make_shared<CityDataManager>();
  city->AddUnlockedArea(5, 0, 0);
  city->AddUnlockedArea(6, 20, 0);
  city->AddGrid(1, 10, 0, 2, 8, true);     // a wall with a gap above y = 7
  city->AddGrid(2, 15, 15, 3, 3, false);   // decoration: walkable
  auto route = AStar::GetRoute(8, 3, 14, 3, city, 0.6f);
  ASSERT_TRUE(route.has_value());
  for (const Vector2& p : *route) {
    EXPECT_FALSE(city->IsHinder(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y))) << p.ToString();
    EXPECT_LT(p.y, 20.f) << "area 4 above is locked";
  }
  EXPECT_EQ(route->back(), Vector2(14, 3));
  EXPECT_TRUE(std::any_of(route->begin(), route->end(), [](Vector2 p) { return p.y >= 8.f; })) << "over the wall's end";
  // Rows 8..19 of the same two columns are filled, so with rows 0..7 the wall spans the whole
  // unlocked height.
  city->AddGrid(3, 10, 8, 2, 12, true);  // closes the gap up to the locked area
  EXPECT_FALSE(AStar::GetRoute(8, 3, 14, 3, city, 0.6f).has_value());
}

}  // namespace
}  // namespace Halvorn
