// The Lua surfaces of the city camera as scripts use them.
#include <memory>

#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraConfig.h"
#include "city/camera/CameraDirectMove.h"
#include "city/camera/CameraLua.h"
#include "city/camera/CameraMoveConfig.h"
#include "city/test/CameraFixture.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace Halvorn::CityTest {
namespace {

using Engine::Input;
using Engine::Vector3;

// Runs scripts against the Lua bindings of the city camera and checks the effect in C++. The
// fixture gives each test a fresh Lua state whose global cam is the camera object. Scripts leave
// their results in Lua globals, C++ moves input and frames forward, and a later script returns
// those globals for checking. The bindings are registered once for the suite, before the first
// state exists.
class CameraLuaTest : public CameraTest {
 protected:
  static void SetUpTestSuite() { RegisterCameraLua(); }
  void SetUp() override {
    CameraTest::SetUp();
    MakeCamera();
    lua.Global("cam", cameraObject.Get());
  }
  Lua::State lua;
};

TEST_F(CameraLuaTest, ADragMoverWithALuaTouchFilter) {
  // Returning true refuses a touch, here above y = 1500. Each question is logged in asked, so the
  // number of calls can be checked as well as the answers.
  lua.DoString(R"(
    move = cam:AddComponent("Halvorn.City.CameraDirectMove")
    asked = {}
    move.touchInvalidHandler = function(index, pos) asked[#asked + 1] = {index, pos.x, pos.y} return pos.y > 1500 end
    local glide = cam:GetComponent("Halvorn.City.CameraInertiaMover")
    glide.ease = Engine.Ease.InOutSine
    glideEase = glide.ease
  )");
  Input::SetTouch(4, {500.f, 1600.f});
  Frame();
  Input::SetTouch(4, {600.f, 1600.f});
  Frame();
  ExpectNear(camPos(), {0.f, 10.f, 0.f});
  Input::EndTouch(4);
  Frame();
  Frame();
  Input::SetTouch(5, {500.f, 1000.f});
  Frame();
  Input::SetTouch(5, {600.f, 1000.f});
  Frame();
  ExpectNear(camPos(), {-0.5f, 10.f, 0.f});
  // Two entries for two drags of several frames mean the filter is asked once per touch, at its
  // start: the stored position is 500, 1600, not the later 600, 1600.
  auto r = lua.DoString("return #asked, asked[1][1], asked[1][2], asked[1][3], asked[2][1], glideEase == Engine.Ease.InOutSine");
  EXPECT_EQ(r[0].As<int>(), 2);
  EXPECT_EQ(r[1].As<int>(), 4);
  EXPECT_EQ(r[2].As<float>(), 500.f);
  EXPECT_EQ(r[3].As<float>(), 1600.f);
  EXPECT_EQ(r[4].As<int>(), 5);
  EXPECT_TRUE(r[5].As<bool>());
}

TEST_F(CameraLuaTest, TheAreaLimitItsEventAndThePolygonClamp) {
  // The handler is a global because '-' has to be given the same function that '+' received. The
  // clamp returns a shift, not a position: the point (2, 0, 3) needs (-1, 0, -2) to reach the
  // corner (1, 0, 1).
  lua.DoString(R"(
    local V = Engine.Vector3
    limit = cam:AddComponent("Halvorn.City.CameraAreaLimit")
    limit:SetPoints({V(-10, 0, -10), V(10, 0, -10), V(10, 0, 10), V(-10, 0, 10)})
    seen = {}
    handler = function(d) seen[#seen + 1] = d.x end
    limit:onCameraLimited("+", handler)
    clamp = Halvorn.City.CameraAreaLimit.LimitPolygonInArea({V(2, 0, 3)}, {V(-1, 0, -1), V(1, 0, -1), V(1, 0, 1), V(-1, 0, 1)})
    points = #limit.Points
  )");
  cameraObject->transform()->SetPosition({9.f, 10.f, 0.f});
  Frame();
  lua.DoString("limit:onCameraLimited('-', handler)");
  Frame();
  auto r = lua.DoString("return #seen, seen[1], clamp.x, clamp.z, points");
  EXPECT_EQ(r[0].As<int>(), 1) << "removed after the first frame";
  // The 1000 px wide view covers 5 units, so at x = 9 it reaches 11.5 and passes the edge at 10 by
  // 1.5 units. At 200 px per unit that is 300 px, negative because it points back into the area.
  EXPECT_NEAR(r[1].As<float>(), -300.f, 0.05f);
  EXPECT_NEAR(r[2].As<float>(), -1.f, 1e-4f);
  EXPECT_NEAR(r[3].As<float>(), -2.f, 1e-4f);
  EXPECT_EQ(r[4].As<int>(), 4);
  EXPECT_THROW(lua.DoString("Halvorn.City.CameraAreaLimit.LimitPolygonInArea({}, {Engine.Vector3(0, 0, 0)})"),
               Lua::Error);
  EXPECT_THROW(lua.DoString("limit:onCameraLimited('*', handler)"), Lua::Error);
}

TEST_F(CameraLuaTest, AHandlerOfADisposedEnvironmentIsSkipped) {
  auto* limit = cameraObject->AddComponent<City::CameraAreaLimit>().Get();
  {
    // This state dies at the end of the block, while the limit lives on with the camera object and
    // nothing has unsubscribed the handler.
    Lua::State other;
    other.Global("limit", limit);
    other.DoString("limit:onCameraLimited('+', function() error('must not run') end)");
  }
  Engine::LogCapture log;
  Frame();
  EXPECT_EQ(log.Count("", Engine::LogType::Exception), 0);
  EXPECT_EQ(log.Count("", Engine::LogType::Error), 0);
}

TEST_F(CameraLuaTest, TheCameraSettingsAndTheirEvent) {
  auto zoom = std::make_shared<City::CameraConfig>();
  auto moving = std::make_shared<City::CameraMoveConfig>();
  lua.Global("zoom", zoom);
  lua.Global("moving", moving);
  // Adding 1 and 10 tells the two events apart: a final 11 means each handler ran once, so the
  // field writes alone raise nothing.
  lua.DoString(R"(
    count = 0
    zoom:onValueChanged("+", function() count = count + 1 end)
    moving:onValueChanged("+", function() count = count + 10 end)
    zoom.defaultSize, zoom.minSize, zoom.maxSize, zoom.minBackTime = 8, 4, 16, 0.25
    moving.maxMoveSpeed = 30
    zoom:TriggerValueChanged()
    moving:TriggerValueChanged()
  )");
  EXPECT_EQ(zoom->defaultSize, 8.f);
  EXPECT_EQ(zoom->maxSize, 16.f);
  EXPECT_EQ(zoom->minBackTime, 0.25f);
  EXPECT_EQ(moving->maxMoveSpeed, 30.f);
  EXPECT_EQ(lua.DoString("return count")[0].As<int>(), 11);
}

TEST_F(CameraLuaTest, SettingsAssetsReadTheirStoredFields) {
  std::string error;
  // The whole number 3 is accepted for a float field, but text in place of a number gives no asset
  // at all.
  auto asset = Engine::DataAsset::Create("CameraMoveConfig", {{"moveTriggerDistance", 12.5}, {"stopAccelerate", 3}}, error);
  auto* config = dynamic_cast<City::CameraMoveConfig*>(asset.get());
  ASSERT_NE(config, nullptr) << error;
  EXPECT_EQ(config->moveTriggerDistance, 12.5f);
  EXPECT_EQ(config->stopAccelerate, 3.f);
  EXPECT_EQ(Engine::DataAsset::Create("CameraConfig", {{"minSize", "big"}}, error), nullptr);
  EXPECT_NE(error.find("minSize"), std::string::npos);
}

TEST_F(CameraLuaTest, TheOverlayStackFromLua) {
  // The local first is read before the removal, while both cameras are stacked; b leads because
  // order 1 sorts before 5.
  auto r = lua.DoString(R"(
    local base = Engine.GameObject.New("base")
    local stack = base:AddComponent("Halvorn.CameraStackManager")
    local a = Engine.GameObject.New("a"):AddComponent("Engine.Camera")
    local b = Engine.GameObject.New("b"):AddComponent("Engine.Camera")
    stack:AddCamera(a, 5)
    stack:AddCamera(b, 1)
    local baseCam = base:GetComponent("Engine.Camera")
    local first = baseCam.cameraStack[1] == b
    local removed = stack:RemoveCamera(b, 1)
    return first, removed, #baseCam.cameraStack, a.isOverlay, a.depth
  )");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<int>(), 1);
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_EQ(r[4].As<float>(), 5.f);
}

TEST_F(CameraLuaTest, LuaCannotStackACameraTwice) {
  auto r = lua.DoString(R"(
    local base = Engine.GameObject.New("base")
    local stack = base:AddComponent("Halvorn.CameraStackManager")
    local ov = Engine.GameObject.New("ov"):AddComponent("Engine.Camera")
    stack:AddCamera(ov, 5)
    local wrongOrder = stack:RemoveCamera(ov, 4)
    local added = pcall(function() stack:AddCamera(ov, 7) end)
    return wrongOrder, added, #base:GetComponent("Engine.Camera").cameraStack
  )");
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_FALSE(r[1].As<bool>()) << "still stacked at 5";
  EXPECT_EQ(r[2].As<int>(), 1);
}

}  // namespace
}  // namespace Halvorn::CityTest
