// The area limit: the polygon clamp, the per-frame correction of the view with its event, and the
// floor distance.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraDirectMove.h"
#include "city/camera/CameraMaxDepth.h"
#include "city/test/CameraFixture.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn::CityTest {
namespace {

using City::CameraAreaLimit;
using City::CameraMaxDepth;
using Engine::Input;
using Engine::Vector3;

// The two windings describe the same area; only the vertex order is reversed. Running a case with
// both shows that the clamp does not depend on which way the area's plane normal points.
std::vector<Vector3> Square(float h, bool clockwise) {
  std::vector<Vector3> s = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
  if (clockwise) std::reverse(s.begin(), s.end());
  return s;
}

TEST(LimitPolygonInAreaTest, MovesPointsInsideAndLeavesTheCallersPolygon) {
  struct Case {
    const char* name;
    std::vector<Vector3> polygon;
    Vector3 expected;
  } cases[] = {
      {"inside", {{0.5f, 0.f, 0.5f}, {-0.5f, 0.f, 0.f}}, {0.f, 0.f, 0.f}},
      {"beyond one edge", {{1.5f, 0.f, 0.f}}, {-0.5f, 0.f, 0.f}},
      {"beyond a corner lands on it", {{2.f, 0.f, 3.f}}, {-1.f, 0.f, -2.f}},
      {"above the plane is projected first", {{0.5f, 4.f, 0.5f}}, {0.f, 0.f, 0.f}},
      {"a later point moves the earlier ones too", {{0.f, 0.f, 0.f}, {0.f, 0.f, 1.5f}}, {0.f, 0.f, -0.5f}},
  };
  for (const Case& c : cases) {
    for (bool clockwise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (clockwise ? ", clockwise" : ", counter-clockwise"));
      // The call gets a copy, so the exact comparison below against the case's own points shows
      // whether the clamp wrote its projected or shifted points back.
      std::vector<Vector3> polygon = c.polygon;
      Vector3 d = CameraAreaLimit::LimitPolygonInArea(polygon, Square(1.f, clockwise));
      ExpectNear(d, c.expected);
      EXPECT_EQ(polygon.size(), c.polygon.size());
      for (size_t i = 0; i < polygon.size(); ++i) EXPECT_EQ(polygon[i], c.polygon[i]);
    }
  }
}

// The point (5, 0, 5) would need a correction in a small area, so the zero result shows that an
// empty area means no limit. One or two points cannot enclose anything and raise an exception
// instead.
TEST(LimitPolygonInAreaTest, AnAreaOfOneOrTwoPointsIsRefusedAndNoneLimitsNothing) {
  std::vector<Vector3> polygon = {{5.f, 0.f, 5.f}};
  EXPECT_EQ(CameraAreaLimit::LimitPolygonInArea(polygon, {}), Vector3::zero);
  EXPECT_THROW(CameraAreaLimit::LimitPolygonInArea(polygon, {{0.f, 0.f, 0.f}}), std::invalid_argument);
  EXPECT_THROW(CameraAreaLimit::LimitPolygonInArea(polygon, {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}}), std::invalid_argument);
}

// As given, the first three points share z = -1, so their cross product is zero and yields no
// plane normal; the turn appears only at (1, 0, 1). Reversed, the first three points already turn,
// and the winding flips as well.
TEST(LimitPolygonInAreaTest, ThePlaneComesFromTheFirstTurnNotTheFirstThreePoints) {
  // The square of half size 1 with an edge midpoint among its first three points.
  std::vector<Vector3> square = {{-1.f, 0.f, -1.f}, {0.f, 0.f, -1.f}, {1.f, 0.f, -1.f}, {1.f, 0.f, 1.f}, {-1.f, 0.f, 1.f}};
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "as given");
    std::vector<Vector3> area = square;
    if (reversed) std::reverse(area.begin(), area.end());
    ExpectNear(CameraAreaLimit::LimitPolygonInArea({{0.5f, 0.f, 0.5f}}, area), Vector3::zero);
    ExpectNear(CameraAreaLimit::LimitPolygonInArea({{1.5f, 0.f, 0.f}}, area), {-0.5f, 0.f, 0.f});
    ExpectNear(CameraAreaLimit::LimitPolygonInArea({{0.f, 0.f, 3.f}}, area), {0.f, 0.f, -2.f});
  }
}

// Enough points but no enclosed surface is treated differently from too few points: no exception,
// a zero correction and one warning. The tested point is far off the line, so zero cannot come
// from it being inside.
TEST(LimitPolygonInAreaTest, AnAreaOnOneLineIsRefusedWithALogLine) {
  Engine::LogCapture log;
  const std::vector<Vector3> line = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {3.f, 0.f, 0.f}};
  EXPECT_EQ(CameraAreaLimit::LimitPolygonInArea({{5.f, 0.f, 5.f}}, line), Vector3::zero);
  EXPECT_EQ(log.Count("no three points off one line", Engine::LogType::Warning), 1);
}

class AreaLimitTest : public CameraTest {
 protected:
  // Builds a new camera and records what the limit's event reports into the fixture's list. The
  // list is not cleared here, so a test that calls this repeatedly must clear it itself.
  CameraAreaLimit* AddLimit(Vector3 position) {
    MakeCamera(position);
    auto* limit = cameraObject->AddComponent<CameraAreaLimit>().Get();
    limit->onCameraLimited.Add([this](Vector3 d) { corrections.push_back(d); });
    return limit;
  }
  // The four screen corners' ground points lie inside the area square of half size h.
  void ExpectViewInside(float h) {
    for (Vector3 s : CameraAreaLimit::Endpoints) {
      // The depth of 10 reaches the ground because these tests keep the camera at height 10,
      // looking straight down. Another height would need another depth.
      Vector3 p = camera->ScreenToWorldPoint({s.x, s.y, 10.f});
      EXPECT_LE(std::fabs(p.x), h + 1e-3f) << p.ToString();
      EXPECT_LE(std::fabs(p.z), h + 1e-3f) << p.ToString();
    }
  }
  std::vector<Vector3> corrections;
};

// The view spans x from -1.5 to 3.5 and z from -3 to 7, well within 10. Listeners still get a call
// with exactly zero, so they cannot take the event itself as a sign that the camera moved.
TEST_F(AreaLimitTest, AViewInsideStaysAndTheEventStillFires) {
  CameraAreaLimit* limit = AddLimit({1.f, 10.f, 2.f});
  limit->SetPoints(Square(10.f, false));
  Frame();
  ExpectNear(camPos(), {1.f, 10.f, 2.f});
  ASSERT_EQ(corrections.size(), 1u);
  EXPECT_EQ(corrections[0], Vector3::zero);
}

// The camera moves in world units while the event reports screen pixels, at 200 pixels per unit.
// In the first case the right edge is at 9 + 2.5 = 11.5, so the camera goes back 1.5 to 7.5 and
// the event carries -300.
TEST_F(AreaLimitTest, AViewOverAnEdgeOrCornerIsMovedBackInside) {
  struct Case {
    Vector3 start, expected, screenCorrection;
  } cases[] = {
      {{9.f, 10.f, 0.f}, {7.5f, 10.f, 0.f}, {-300.f, 0.f, 0.f}},     // view 5 wide: 1.5 over the right edge
      {{0.f, 10.f, -8.f}, {0.f, 10.f, -5.f}, {0.f, 600.f, 0.f}},     // view 10 deep: 3 over the near edge
      {{-9.f, 10.f, 9.f}, {-7.5f, 10.f, 5.f}, {300.f, -800.f, 0.f}},  // over a corner
  };
  for (const Case& c : cases) {
    for (bool clockwise : {false, true}) {
      SCOPED_TRACE(c.start.ToString() + (clockwise ? " clockwise" : ""));
      Engine::FrameDriver::Reset();
      // The fixture outlives the loop rounds. Without this, the size check and the index of the
      // second frame's correction would count entries from earlier cases.
      corrections.clear();
      CameraAreaLimit* limit = AddLimit(c.start);
      limit->SetPoints(Square(10.f, clockwise));
      Frame();
      ExpectNear(camPos(), c.expected);
      ASSERT_EQ(corrections.size(), 1u);
      ExpectNear(corrections[0], c.screenCorrection, 0.05f);
      ExpectViewInside(10.f);
      // A second frame must find nothing left to correct: the whole move happens in one frame,
      // without creeping or swinging back.
      Frame();
      ExpectNear(corrections[1], Vector3::zero, 0.05f);
    }
  }
}

TEST_F(AreaLimitTest, TheLimitCorrectsWhatTheDragMovedInTheSameFrame) {
  MakeCamera({0.f, 10.f, 0.f});
  // Added first, yet it runs after the drag mover by its execution order.
  auto* limit = cameraObject->AddComponent<CameraAreaLimit>().Get();
  cameraObject->AddComponent<City::CameraDirectMove>();
  limit->SetPoints({{-3.f, 0.f, -8.f}, {3.f, 0.f, -8.f}, {3.f, 0.f, 8.f}, {-3.f, 0.f, 8.f}});
  // The first frame with a touch sets the drag's starting point; the next one moves the camera.
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  Input::SetTouch(0, {100.f, 1000.f});  // drags the camera 2 units right: the view's edge 1.5 past x = 3
  Frame();
  // The drag takes the camera to x = 2, where the view's right edge is 4.5, and the limit pulls it
  // back by 1.5. Had the limit run first, the camera would have ended this frame at 2.
  ExpectNear(camPos(), {0.5f, 10.f, 0.f});
}

TEST_F(AreaLimitTest, AnAreaOnOneLineLimitsNothingAndIsReportedOnce) {
  CameraAreaLimit* limit = AddLimit({50.f, 10.f, 0.f});
  limit->SetPoints({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}});
  // Capture begins after the points are set, so the single warning counted below comes from the
  // three frames that use the flat area.
  Engine::LogCapture log;
  for (int i = 0; i < 3; ++i) Frame();
  ExpectNear(camPos(), {50.f, 10.f, 0.f});
  EXPECT_EQ(log.Count("no three points off one line", Engine::LogType::Warning), 1);
  // A usable area comes between the two flat ones. It is wide enough for the view at x = 47.5 to
  // 52.5, so the camera needs no move.
  limit->SetPoints({{-100.f, 0.f, -100.f}, {100.f, 0.f, -100.f}, {100.f, 0.f, 100.f}, {-100.f, 0.f, 100.f}});
  Frame();
  limit->SetPoints({{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 2.f}});
  Frame();
  EXPECT_EQ(log.Count("no three points off one line", Engine::LogType::Warning), 2) << "a new flat area is said again";
}

TEST_F(AreaLimitTest, NoPointsLimitNothing) {
  AddLimit({50.f, 10.f, 0.f});
  Frame();
  ExpectNear(camPos(), {50.f, 10.f, 0.f});
  ASSERT_EQ(corrections.size(), 1u);
  EXPECT_EQ(corrections[0], Vector3::zero);
}

// The distance is measured from the near plane, at height 9.7: a floor at height 0 gives 9.7 and
// one at height 2 gives 7.7. When the ray does not meet the floor ahead, the far clip distance is
// used.
TEST_F(AreaLimitTest, FloorDepthAlongTheCentreRay) {
  struct Case {
    Vector3 point, normal;
    float expected;
  } cases[] = {
      {{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 9.7f},        // from the near plane, 0.3 below the camera
      {{0.f, 2.f, 0.f}, {0.f, 3.f, 0.f}, 7.7f},        // the normal is normalised
      {{0.f, 20.f, 0.f}, {0.f, 1.f, 0.f}, 1000.f},     // behind the camera: far clip
      {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 1000.f},      // parallel to the ray: far clip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.ToString() + " " + c.normal.ToString());
    MakeCamera();
    auto depth = Engine::GameObject::Create("floor");
    Engine::Camera* cam = depth->AddComponent<Engine::Camera>().Get();
    cam->orthographic = true;
    depth->transform()->SetPosition({0.f, 10.f, 0.f});
    depth->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    // Fields are set before the component is created, as a scene sets them.
    depth->SetActive(false);
    auto* d = depth->AddComponent<CameraMaxDepth>().Get();
    d->FloorPoint = c.point;
    d->FloorNormal = c.normal;
    // Activation alone must compute the distance, as no frame runs before the check.
    depth->SetActive(true);
    EXPECT_NEAR(d->MaxDistance, c.expected, 1e-3f);
    // Earlier rounds also created such a component, so the shared instance must follow the one
    // activated last.
    EXPECT_EQ(CameraMaxDepth::Instance.Get(), d);
  }
}

}  // namespace
}  // namespace Halvorn::CityTest
