// The city folder's Lua surface: the grid model, the path finder with a Lua table as its grid,
// and the convex split.
#include <gtest/gtest.h>

#include <string>

#include "city/CityLua.h"
#include "city/grid/DepthForCamera.h"
#include "platform/engine/FrameDriver.h"
#include "platform/lua/Class.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/Error.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

// Registration happens in the suite set-up, before any test builds its Lua state, and each test
// then gets a fresh state. A fixture derived from this one inherits the set-up, so registration
// runs again for that suite.
class CityLuaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterCityLua();
  }
  Lua::State lua;
};

TEST_F(CityLuaTest, GridModelAndRouteAroundARectangle) {
  // The script relies on its return list being evaluated from left to right: IsHinder(3, 2) is
  // read while rectangle 1 still stands, the first RemoveGrid(1) finds it and the second does not.
  // The duplicate AddGrid runs inside pcall, so the C++ exception comes back as an error text
  // instead of ending the script.
  auto r = lua.DoString(R"lua(
    local city = Halvorn.CityDataManager.New()
    city:AddUnlockedArea(5, 0, 0)
    city:AddGrid(1, 3, 0, 1, 4, true)
    city:AddGrid(2, 3, 6, 1, 1, false)
    city:ResetGrid(2, 5, 5, 1, 1)
    city:ResetGrid(3, 7, 7, 1, 1, true)
    local route = Halvorn.AStar.GetRoute(1, 1, 5, 1, city, 0.6)
    local steps = {}
    for i, p in ipairs(route) do steps[#steps + 1] = string.format("%d,%d", p.x, p.y) end
    local search = Halvorn.AStar.New(city, 0.6)
    local same = search:Start(1, 1, 5, 1)
    local ok, err = pcall(function() city:AddGrid(1, 0, 0, 1, 1, false) end)
    return table.concat(steps, " "), #same, city:IsHinder(3, 2), city:IsHinder(7, 7), city:IsHinder(30, 5),
           Halvorn.CityDataManager.GetAreaIdByPos(20, 45), Halvorn.CityDataManager.GetAreaIdByPos(60, 0),
           city:GetMaxXY().x, city:GetCornerRate(), search.CornerRate, search.GridDelegate == city, ok, err,
           city:RemoveGrid(1), city:RemoveGrid(1)
  )lua");
  // Rectangle 1 fills x = 3 for y = 0..3, so the path has to rise to (3, 4). It steps diagonally
  // from (2, 3) to (3, 4) and on to (4, 3), which shows that a diagonal may pass the corner of the
  // blocked cell (3, 3). Start and goal are both part of the result.
  EXPECT_EQ(r[0].As<std::string>(), "1,1 2,2 2,3 3,4 4,3 5,2 5,1");
  EXPECT_EQ(r[1].As<int>(), 7);
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_TRUE(r[4].As<bool>()) << "a locked area";
  EXPECT_EQ(r[5].As<int>(), 2);
  // A missing area id, an empty optional in C++, reaches Lua as nil.
  EXPECT_TRUE(r[6].IsNil());
  // Area 5 is the one unlocked area, so the largest cell is 19.
  EXPECT_EQ(r[7].As<float>(), 19.f);
  EXPECT_FLOAT_EQ(r[8].As<float>(), 1.4142135f);
  EXPECT_FLOAT_EQ(r[9].As<float>(), 1.4142135f);
  EXPECT_TRUE(r[10].As<bool>());
  EXPECT_FALSE(r[11].As<bool>());
  EXPECT_NE(r[12].As<std::string>().find("already present"), std::string::npos);
  EXPECT_TRUE(r[13].As<bool>());
  EXPECT_FALSE(r[14].As<bool>());
}

TEST_F(CityLuaTest, LuaTableAsGridDelegate) {
  // The search calls back into the table's four functions. Column x = 1 is blocked except at y =
  // 3, and the last search fails on purpose through a delegate whose IsHinder raises an error.
  auto r = lua.DoString(R"lua(
    local asked = 0
    local grid = {
      IsHinder = function(self, x, y) asked = asked + 1; return x == 1 and y ~= 3 end,
      GetMinXY = function(self) return Engine.Vector2(0, 0) end,
      GetMaxXY = function(self) return Engine.Vector2(3, 3) end,
      GetCornerRate = function(self) return 1.5 end,
    }
    local search = Halvorn.AStar.New(grid, 1)
    local route = search:Start(0, 0, 2, 0)
    local last = route[#route]
    search.GhRate = 0.5
    local missing = Halvorn.AStar.GetRoute(0, 0, 9, 9, grid, 0.5)
    local bad = { IsHinder = function() error("no grid here") end,
                  GetMinXY = grid.GetMinXY, GetMaxXY = grid.GetMaxXY, GetCornerRate = grid.GetCornerRate }
    local ok, err = pcall(Halvorn.AStar.GetRoute, 0, 0, 2, 0, bad, 0.5)
    return #route, last.x, last.y, search.CornerRate, search.GhRate, missing, asked > 0,
           search.GridDelegate == grid, ok, err
  )lua");
  // The seven cells are (0,0), (0,1), (0,2), (1,3), (2,2), (2,1) and (2,0), with diagonal steps
  // into and out of the gap.
  EXPECT_EQ(r[0].As<int>(), 7) << "round the wall's end at y = 3";
  EXPECT_EQ(r[1].As<int>(), 2);
  EXPECT_EQ(r[2].As<int>(), 0);
  EXPECT_FLOAT_EQ(r[3].As<float>(), 1.5f);
  EXPECT_FLOAT_EQ(r[4].As<float>(), 0.5f);
  // IsHinder answers false for (9, 9), so it is the bounds ending at (3, 3) that make this goal
  // unreachable.
  EXPECT_TRUE(r[5].IsNil());
  EXPECT_TRUE(r[6].As<bool>());
  EXPECT_TRUE(r[7].As<bool>());
  // An error raised in the callback has to pass through the C++ search and reach the outer pcall
  // with its text intact.
  EXPECT_FALSE(r[8].As<bool>());
  EXPECT_NE(r[9].As<std::string>().find("no grid here"), std::string::npos);
  // A number cannot serve as a grid, and that is reported when the search object is built.
  EXPECT_THROW(lua.DoString("Halvorn.AStar.New(42, 0.5)"), Lua::Error);
}

TEST_F(CityLuaTest, SplitPolygonFromLua) {
  // The L shape has one reflex corner, (1, 1). Carrying the edge from (1, 2) through it meets the
  // bottom edge at (1, 0), which leaves a 1 by 2 and a 1 by 1 rectangle. Lua counts from 1, so
  // first[4] is the fourth corner.
  auto r = lua.DoString(R"lua(
    local V = Engine.Vector3
    local pieces = Halvorn.City.PolygonSplit.SplitPolygon(
        { V(0, 0, 0), V(0, 2, 0), V(1, 2, 0), V(1, 1, 0), V(2, 1, 0), V(2, 0, 0) }, V(0, 0, 1))
    local first = pieces[1]
    return #pieces, #first, first[4].x, first[4].y, #pieces[2]
  )lua");
  EXPECT_EQ(r[0].As<int>(), 2);
  EXPECT_EQ(r[1].As<int>(), 4);
  EXPECT_EQ(r[2].As<float>(), 1.f);
  EXPECT_EQ(r[3].As<float>(), 0.f);
  EXPECT_EQ(r[4].As<int>(), 4);
  EXPECT_THROW(lua.DoString("Halvorn.City.PolygonSplit.SplitPolygon(nil, Engine.Vector3(0, 0, 1))"), Lua::Error);
}

TEST_F(CityLuaTest, SplitFromLuaCutsAReflexCornerWhoseCutEndsOnAnEdgeGoingAway) {
  // The corners run clockwise and (2, 4) is the reflex one. The edge from (3, 2) to (2, 4) has
  // direction (-1, 2), and following it for another half step gives (1.5, 5), which lies on the
  // edge from (0, 6) to (6, 2). The loop looks through each piece's corners because the test does
  // not fix where a piece starts.
  auto r = lua.DoString(R"lua(
    local V = Engine.Vector3
    local pieces = Halvorn.City.PolygonSplit.SplitPolygon({ V(2, 4), V(0, 6), V(6, 2), V(5, 0), V(3, 2) }, V(0, 0, 1))
    local cut = false
    for _, piece in ipairs(pieces) do
      for _, v in ipairs(piece) do cut = cut or (math.abs(v.x - 1.5) < 1e-4 and math.abs(v.y - 5) < 1e-4) end
    end
    return #pieces, cut
  )lua");
  EXPECT_EQ(r[0].As<int>(), 2);
  EXPECT_TRUE(r[1].As<bool>()) << "the cut ends at (1.5, 5)";
}

}  // namespace
}  // namespace Halvorn

namespace Halvorn {
namespace {

// The driver is a member, so it exists before SetUp and until after TearDown, and both resets run
// while it is alive. The Lua state belongs to the base class and is destroyed later still, after
// the engine objects its values refer to were reset.
class CityComponentsLuaTest : public CityLuaTest {
 protected:
  void SetUp() override { Engine::FrameDriver::Reset(); }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  Engine::FrameDriver driver;
};

TEST_F(CityComponentsLuaTest, ComponentsFromLua) {
  // The order list and its counter are static and survive from one test to the next, so they are
  // emptied before the script runs.
  City::DepthForCamera::order_list.clear();
  City::DepthForCamera::spritemap_cur_index = 0;
  auto r = lua.DoString(R"lua(
    local go = Engine.GameObject.New("Shop")
    local part = Engine.GameObject.New("Sign")
    part.transform:SetParent(go.transform)
    local sr = part:AddComponent("SpriteRenderer")
    local depth = go:AddComponent("Halvorn.City.DepthForCamera")
    depth.Layer = "CityBuilding"
    depth.Depth = 7
    Halvorn.City.DepthForCamera.spritemap_start_index = -500
    depth:SetOrder(-1)   -- the renderer has no sprite: left alone
    local untouched = sr.sortingOrder

    local manager = go:AddComponent("Halvorn.City.CityPositionManager")
    manager.world2LogicHandler = function(p, w, h, layer) return Engine.Vector3(p.x + w, p.y + h, #layer) end
    local logic = Halvorn.City.CityPositionManager.Instance.world2LogicHandler(Engine.Vector3(1, 2, 0), 3, 4, "ab")

    local animator = go:AddComponent("Animator")
    local ok, err = pcall(function() return animator:GetFirstAnimatorClipName(0) end)

    local wall = go:AddComponent("Halvorn.City.WallInfo")
    wall.belongAreas = { 3, 5 }
    wall.offset = Engine.Vector3(0, 1, 0)
    local role = go:AddComponent("Halvorn.PuzzleRole")
    local okMaterial = pcall(function() return role:GetMaterial(0) end)
    return depth.LayerId ~= 0, depth.Layer, depth.Depth, untouched, sr.sortingLayerName, logic.x, logic.y, logic.z,
           animator:IsThisArrayExist(0), ok, err, #wall.belongAreas, wall.offset.y, #role:GetMaterialList(), okMaterial,
           Halvorn.City.DepthForCamera.spritemap_start_index
  )lua");
  // Layer id 0 belongs to the default layer, so a non-zero id shows that the name was really
  // found.
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<std::string>(), "CityBuilding");
  EXPECT_EQ(r[2].As<int>(), 7);
  EXPECT_EQ(r[3].As<int>(), 0);
  EXPECT_EQ(r[4].As<std::string>(), "Default") << "a renderer without a sprite keeps its layer";
  // The Lua handler was stored on the C++ component and called back through Instance: 1 + 3 = 4, 2
  // + 4 = 6, and the length of "ab" is 2.
  EXPECT_EQ(r[5].As<float>(), 4.f);
  EXPECT_EQ(r[6].As<float>(), 6.f);
  EXPECT_EQ(r[7].As<float>(), 2.f);
  EXPECT_FALSE(r[8].As<bool>());
  EXPECT_FALSE(r[9].As<bool>());
  EXPECT_NE(r[10].As<std::string>().find("no clip on layer 0"), std::string::npos);
  EXPECT_EQ(r[11].As<int>(), 2);
  EXPECT_EQ(r[12].As<float>(), 1.f);
  // With no renderer on the object the material list is empty, and asking for entry 0 is an error
  // rather than nil.
  EXPECT_EQ(r[13].As<int>(), 0);
  EXPECT_FALSE(r[14].As<bool>());
  EXPECT_EQ(r[15].As<int>(), -500);
  // The script changed a static value, so it is put back for the tests that follow.
  City::DepthForCamera::spritemap_start_index = -1000;
}

}  // namespace
}  // namespace Halvorn
