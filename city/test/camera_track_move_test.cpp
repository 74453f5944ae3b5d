// Tracking of a dragged object: the outline follows the touch inside its area and the camera
// scrolls when the outline leaves the tracking rectangle.
#include <stdexcept>
#include <vector>

#include "city/camera/CameraTrackMove.h"
#include "city/test/CameraFixture.h"
#include "platform/engine/Time.h"

namespace Halvorn::CityTest {
namespace {

using City::CameraInertiaMover;
using City::CameraTrackMove;
using City::OffsetValue;
using Engine::Input;
using Engine::Vector2;
using Engine::Vector3;

std::vector<Vector3> Box(Vector3 c, float h) {
  return {{c.x - h, 0.f, c.z - h}, {c.x + h, 0.f, c.z - h}, {c.x + h, 0.f, c.z + h}, {c.x - h, 0.f, c.z + h}};
}

class TrackMoveTest : public CameraTest {
 protected:
  CameraTrackMove* AddTracker(bool mouse) {
    Input::touchSupported = !mouse;
    MakeCamera();
    cameraObject->SetActive(false);  // the scene's values are in place before creation
    auto* t = cameraObject->AddComponent<CameraTrackMove>().Get();
    t->baseOffset.Left.value = 100.f;
    t->baseOffset.Right.value = 100.f;
    t->baseOffset.Top = {true, 0.1f};
    t->baseOffset.Bottom = {true, 0.1f};
    t->basicTrackSpeed = {50.f, 40.f};
    t->addByDistance = {2.f, 3.f};
    cameraObject->SetActive(true);
    return t;
  }
  CameraInertiaMover* glide() const { return cameraObject->GetComponent<CameraInertiaMover>(); }
};

TEST_F(TrackMoveTest, PercentMarginsAreFractionsOfTheWidth) {
  CameraTrackMove* t = AddTracker(true);
  EXPECT_EQ(t->baseTrackArea, Engine::Rect::MinMaxRect(100.f, 100.f, 900.f, 1900.f));
}

TEST_F(TrackMoveTest, OffsetValuesClampOnWrite) {
  struct Case {
    bool percent;
    float in, out;
  } cases[] = {{true, 1.5f, 1.f}, {true, -0.5f, 0.f}, {true, 0.25f, 0.25f}, {false, -3.f, 0.f}, {false, 300.f, 300.f}};
  for (const Case& c : cases) {
    OffsetValue v{c.percent, 0.f};
    v.SetValue(c.in);
    EXPECT_EQ(v.Value(), c.out) << c.percent << " " << c.in;
  }
}

TEST_F(TrackMoveTest, SetTrackingTargetNeedsAnAreaOfThreePoints) {
  CameraTrackMove* t = AddTracker(true);
  EXPECT_THROW(t->SetTrackingTarget(Box({}, 0.5f), {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}}), std::invalid_argument);
  EXPECT_TRUE(t->trackingWorldArea.empty()) << "a refused target leaves the component inert";
}

TEST_F(TrackMoveTest, TheOutlineFollowsTheMouseAndIsHeldInsideItsArea) {
  CameraTrackMove* t = AddTracker(true);
  t->SetTrackingTarget(Box({}, 0.5f), Box({}, 8.f));
  Input::SetMousePosition({500.f, 1000.f, 0.f});
  Input::SetMouseButton(0, true);
  Frame();
  Input::SetMousePosition({600.f, 1200.f, 0.f});
  Frame();
  ExpectNear(t->trackingWorldPolygon[0], {0.f, 0.f, 0.5f});
  ExpectNear(camPos(), {0.f, 10.f, 0.f});  // inside the rectangle: no scrolling
  // Far beyond the area's top edge at z = 8: pushed back so that the outline's top is on it.
  Input::SetMousePosition({500.f, 1000.f + 200.f * 20.f, 0.f});
  Frame();
  ExpectNear(t->trackingWorldPolygon[2], {0.5f, 0.f, 8.f});
  ExpectNear(t->trackingWorldPolygon[0], {-0.5f, 0.f, 7.f});
}

TEST_F(TrackMoveTest, NearTheMarginTheCameraScrollsFasterTheFurtherOut) {
  CameraTrackMove* t = AddTracker(true);
  t->SetTrackingTarget(Box({}, 0.5f), Box({}, 50.f));
  Input::SetMousePosition({500.f, 1000.f, 0.f});
  Input::SetMouseButton(0, true);
  Frame();
  // The outline's right side at 950 + 100 = 1050 px: two points 150 px past xMax = 900.
  Input::SetMousePosition({950.f, 1000.f, 0.f});
  Frame(0.05);
  EXPECT_TRUE(t->tracking);
  const float dt = 0.05f;
  const float speed = (300.f * 2.f + 50.f) * dt;  // screen pixels this frame
  ExpectNear(t->moveSpeed, {speed, 0.f, 0.f});
  ExpectNear(camPos(), {speed / kPixelsPerUnit, 10.f, 0.f});
  // Held still with the button down: the mouse keeps scrolling while the outline is outside.
  Vector3 before = camPos();
  Frame(0.05);
  EXPECT_GT(camPos().x, before.x);
  EXPECT_TRUE(t->tracking);
  // Back inside: scrolling stops and the camera glides out.
  Input::SetMousePosition({500.f, 1000.f, 0.f});
  Frame(0.05);
  EXPECT_FALSE(t->tracking);
  EXPECT_TRUE(glide()->gliding());
}

TEST_F(TrackMoveTest, AFingerHeldStillNearTheEdgeStopsScrolling) {
  CameraTrackMove* t = AddTracker(false);
  t->SetTrackingTarget(Box({}, 0.5f), Box({}, 50.f));
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  Input::SetTouch(0, {500.f, 1950.f});  // the outline's top past yMax = 1900
  Frame(0.05);
  EXPECT_TRUE(t->tracking);
  EXPECT_GT(t->moveSpeed.y, 0.f) << "opposite in sign to the overshoot vector, which points down";
  Frame(0.05);  // Stationary: no move, so no speed
  EXPECT_FALSE(t->tracking);
  EXPECT_TRUE(glide()->gliding());
}

TEST_F(TrackMoveTest, ADragStartingPartlyOutsideWaitsUntilTheOutlineMovesFurther) {
  CameraTrackMove* t = AddTracker(true);
  // The outline already spans 850 ... 1050 px on screen.
  t->SetTrackingTarget(Box({2.25f, 0.f, 0.f}, 0.5f), Box({}, 50.f));
  Input::SetMousePosition({950.f, 1000.f, 0.f});
  Input::SetMouseButton(0, true);
  Frame();
  EXPECT_EQ(t->actualTrackArea.xMax(), 1050.f);
  Input::SetMousePosition({940.f, 1000.f, 0.f});
  Frame();
  EXPECT_FALSE(t->tracking) << "still outside the base rectangle, but inside the widened one";
  EXPECT_FLOAT_EQ(t->actualTrackArea.xMax(), 1040.f);
  Input::SetMousePosition({1000.f, 1000.f, 0.f});
  Frame();
  EXPECT_TRUE(t->tracking);
  EXPECT_FLOAT_EQ(t->actualTrackArea.xMax(), 1040.f) << "never grows during the drag";
  Input::SetMousePosition({920.f, 1000.f, 0.f});
  Frame();
  EXPECT_FALSE(t->tracking);
  EXPECT_FLOAT_EQ(t->actualTrackArea.xMax(), 1020.f) << "follows the outline back";
}

TEST_F(TrackMoveTest, ARayMissingThePlaneCountsAsTheOrigin) {
  CameraTrackMove* t = AddTracker(true);
  // The area's plane stands upright, parallel to the camera's rays.
  t->SetTrackingTarget(Box({}, 0.5f), {{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}});
  EXPECT_EQ(t->ScreenToWorldPoint({700.f, 300.f, 0.f}), Vector3::zero);
}

}  // namespace
}  // namespace Halvorn::CityTest
