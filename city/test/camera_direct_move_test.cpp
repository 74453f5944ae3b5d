// Drag-to-pan and the glide after release, driven by scripted touches and mouse frame by frame.
#include <cmath>

#include "city/camera/CameraDirectMove.h"
#include "city/test/CameraFixture.h"
#include "platform/engine/Time.h"

namespace Halvorn::CityTest {
namespace {

using City::CameraDirectMove;
using City::CameraInertiaMover;
using Engine::Input;
using Engine::Vector2;
using Engine::Vector3;

class DirectMoveTest : public CameraTest {
 protected:
  CameraDirectMove* AddMover() {
    MakeCamera();
    auto m = cameraObject->AddComponent<CameraDirectMove>().Get();
    return m;
  }
  CameraInertiaMover* glide() const { return cameraObject->GetComponent<CameraInertiaMover>(); }
  // A finger that drags 40 px right per frame for `steps` frames and lets go.
  void DragAndRelease(int steps) {
    Input::SetTouch(0, {500.f, 1000.f});
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input::SetTouch(0, {500.f + 40.f * i, 1000.f});
      Frame();
    }
    Input::EndTouch(0);
    Frame();
  }
};

TEST_F(DirectMoveTest, TheGroundUnderTheFingerStaysUnderIt) {
  CameraDirectMove* move = AddMover();
  ASSERT_NE(glide(), nullptr) << "the glide component comes with the mover";
  Input::SetTouch(3, {500.f, 1000.f});
  Frame();
  ASSERT_TRUE(move->lastTerrainPos.has_value());
  ExpectNear(*move->lastTerrainPos, {0.f, 0.f, 0.f});
  // The finger goes 200 px right and 400 px up: the ground point (0, 0, 0) must stay under it.
  const Vector2 path[] = {{550.f, 1100.f}, {600.f, 1200.f}, {700.f, 1400.f}};
  for (Vector2 p : path) {
    Input::SetTouch(3, p);
    Frame();
    Vector3 underFinger = move->Screen2WorldPoint(Vector3(p.x, p.y, 0.f));
    ExpectNear({underFinger.x, 0.f, underFinger.z}, {0.f, 0.f, 0.f});
  }
  ExpectNear(camPos(), {-1.f, 10.f, -2.f});
}

TEST_F(DirectMoveTest, TheFilterSeesTheFingerAndCanRejectTheTouch) {
  CameraDirectMove* move = AddMover();
  int asked = 0, finger = -1;
  Vector2 where;
  move->touchInvalidHandler = [&](int32_t f, Vector2 s) {
    ++asked;
    finger = f;
    where = s;
    return s.x < 300.f;  // the left strip belongs to the UI
  };
  Input::SetTouch(7, {100.f, 900.f});
  Frame();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(finger, 7);
  EXPECT_EQ(where, Vector2(100.f, 900.f));
  Input::SetTouch(7, {400.f, 900.f});
  Frame();
  ExpectNear(camPos(), {0.f, 10.f, 0.f});
  Input::EndTouch(7);
  Frame();
  EXPECT_FALSE(glide()->gliding()) << "a rejected touch starts no glide";
  Frame();
  Input::SetTouch(8, {600.f, 900.f});
  Frame();
  EXPECT_EQ(asked, 2);
  Input::SetTouch(8, {700.f, 900.f});
  Frame();
  ExpectNear(camPos(), {-0.5f, 10.f, 0.f});
}

TEST_F(DirectMoveTest, LiftingOneOfTwoFingersRestartsWithoutAJump) {
  AddMover();
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  Input::SetTouch(0, {600.f, 1000.f});
  Frame();
  ExpectNear(camPos(), {-0.5f, 10.f, 0.f});
  Input::SetTouch(1, {100.f, 100.f});
  Frame();
  Input::SetTouch(1, {150.f, 100.f});
  Input::EndTouch(0);
  Frame();  // finger 0 reports Ended: still two touches
  Frame();  // one touch again: a fresh start at finger 1
  ExpectNear(camPos(), {-0.5f, 10.f, 0.f});
  Input::SetTouch(1, {250.f, 100.f});
  Frame();
  ExpectNear(camPos(), {-1.f, 10.f, 0.f});
}

TEST_F(DirectMoveTest, TheMouseDragsWithTheLeftButton) {
  Input::touchSupported = false;
  CameraDirectMove* move = AddMover();
  Input::SetMousePosition({500.f, 1000.f, 0.f});
  Frame();  // just enabled: a start without a button records the ground point only
  EXPECT_TRUE(move->lastTerrainPos.has_value());
  Input::SetMousePosition({500.f, 1200.f, 0.f});
  Frame();
  ExpectNear(camPos(), {0.f, 10.f, 0.f});  // no button held
  Input::SetMouseButton(0, true);
  Frame();
  Input::SetMousePosition({500.f, 1400.f, 0.f});
  Frame();
  ExpectNear(camPos(), {0.f, 10.f, -1.f});
}

TEST_F(DirectMoveTest, ADragThatLeavesTheGroundContinuesFromTheLastGroundPoint) {
  CameraDirectMove* move = AddMover();
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  // Tilt the camera towards the horizon: the ray through the touch no longer meets the ground.
  cameraObject->transform()->SetEulerAngles({0.f, 0.f, 0.f});
  Input::SetTouch(0, {500.f, 1600.f});
  Frame();
  EXPECT_FALSE(move->GetTerrainPos({500.f, 1600.f, 0.f}).has_value());
  ExpectNear(camPos(), {0.f, 10.f, 0.f});
  cameraObject->transform()->SetEulerAngles({90.f, 0.f, 0.f});
  Input::SetTouch(0, {700.f, 1000.f});
  Frame();
  ExpectNear(camPos(), {-1.f, 10.f, 0.f});  // the whole offset at once
}

// Hiding the camera mid-glide gives the frame-rate throttle back; showing it again while the
// glide still has time to run takes it once more, and the glide's end gives it back.
TEST_F(DirectMoveTest, DisablingTheGlideGivesTheThrottleBack) {
  CameraDirectMove* move = AddMover();
  move->decelerationRate = 0.998f;
  IntervalPerf::RenderFrameIntervalEnabled = true;
  DragAndRelease(5);
  ASSERT_TRUE(glide()->gliding());
  ASSERT_FALSE(IntervalPerf::RenderFrameIntervalEnabled);
  cameraObject->SetActive(false);
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled) << "a hidden camera does not keep the full rate";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled);
  cameraObject->SetActive(true);
  EXPECT_FALSE(IntervalPerf::RenderFrameIntervalEnabled) << "the glide goes on at the full rate";
  for (int frames = 0; glide()->gliding() && frames < 200; ++frames) Frame();
  EXPECT_FALSE(glide()->gliding());
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled);
}

// The exponential glide: after steps summing to t the camera is at x0 + v (r^(1000 t) - 1) / (1000 ln r).
TEST_F(DirectMoveTest, ReleaseGlidesByExponentialDecelerationAndStops) {
  CameraDirectMove* move = AddMover();
  move->decelerationRate = 0.998f;
  IntervalPerf::RenderFrameIntervalEnabled = true;
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();  // t = 0.03
  for (int i = 1; i <= 5; ++i) {  // 40 px = 0.2 units right per frame, at t = 0.06 ... 0.18
    Input::SetTouch(0, {500.f + 40.f * i, 1000.f});
    Frame();
  }
  Input::EndTouch(0);
  Frame();  // t = 0.21: the moves of t >= 0.11 count: 3 of 0.2 units over 0.09 s
  Vector3 x0 = camPos();
  ExpectNear(x0, {-1.f, 10.f, 0.f});
  EXPECT_TRUE(glide()->gliding());
  EXPECT_FALSE(IntervalPerf::RenderFrameIntervalEnabled) << "the glide renders at the full rate";
  const double v = 0.6 / 0.09, lnr = std::log(0.998);
  const double duration = std::log(0.2 * (-1000.0 * lnr) / v) / (1000.0 * lnr);
  double t = 0.0;
  int frames = 0;
  while (glide()->gliding() && frames < 200) {
    Frame();
    ++frames;
    if (!glide()->gliding()) break;
    t += 0.03;
    double expected = x0.x - v * (std::pow(0.998, 1000.0 * t) - 1.0) / (1000.0 * lnr);
    ASSERT_NEAR(camPos().x, expected, 2e-3) << "after " << t << " s";
  }
  EXPECT_NEAR(frames * 0.03, duration, 0.031) << "ends at its end time on the real clock";
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled);
  const float rest = camPos().x;
  EXPECT_LT(rest, x0.x - 2.f);
  EXPECT_GT(rest, x0.x - v / (1000.0 * -lnr)) << "never past the asymptote";
  Frame();
  EXPECT_EQ(camPos().x, rest);
}

TEST_F(DirectMoveTest, ReleaseGlidesByEasedTweenOverTheLongestAxis) {
  CameraDirectMove* move = AddMover();
  move->useTween = true;
  move->decelerationRate = 20.f;  // units per second squared
  move->distanceRatio = 0.5f;
  move->logPadding = 1.f;
  glide()->ease = Engine::Ease::OutQuad;
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  for (int i = 1; i <= 5; ++i) {  // 0.3 units right and 0.4 up per frame (0.5 units)
    Input::SetTouch(0, {500.f + 60.f * i, 1000.f + 80.f * i});
    Frame();
  }
  Vector3 x0 = camPos();
  Input::EndTouch(0);
  Frame();  // the release starts the tween, whose first step runs after this frame's Update
  const double speed = std::log(1.5 + 1.0) / 0.09;  // three moves of 0.5 units in the window
  const double vx = -0.6 * speed, vz = -0.8 * speed;
  auto axis = [](double v, double& T) {
    T = std::fabs(v) / 20.0;
    return (v < 0 ? -1.0 : 1.0) * 0.5 * (std::fabs(v) * T - 0.5 * 20.0 * T * T);
  };
  double Tx, Tz;
  double dx = axis(vx, Tx), dz = axis(vz, Tz);
  const double T = std::max(Tx, Tz);
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled) << "the tween glide leaves the throttle alone";
  float share = Engine::EaseValue(Engine::Ease::OutQuad, static_cast<float>(0.03 / T));
  ExpectNear(camPos(), {x0.x + static_cast<float>(dx) * share, 10.f, x0.z + static_cast<float>(dz) * share});
  for (int i = 0; i < 200 && glide()->gliding(); ++i) Frame();
  ExpectNear(camPos(), {x0.x + static_cast<float>(dx), 10.f, x0.z + static_cast<float>(dz)});
}

TEST_F(DirectMoveTest, ATouchStopsTheGlideAndGivesTheThrottleBack) {
  AddMover();
  DragAndRelease(3);
  ASSERT_TRUE(glide()->gliding());
  Frame();
  Frame();  // the touch ended: no finger
  Input::SetTouch(1, {300.f, 300.f});
  Frame();
  EXPECT_FALSE(glide()->gliding());
  EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled);
  Vector3 held = camPos();
  Frame();
  EXPECT_EQ(camPos(), held);
}

TEST_F(DirectMoveTest, ReleaseAfterRestingStartsNoGlide) {
  AddMover();
  Input::SetTouch(0, {500.f, 1000.f});
  Frame();
  Input::SetTouch(0, {600.f, 1000.f});
  Frame();
  for (int i = 0; i < 5; ++i) Frame();  // resting 0.15 s
  Input::EndTouch(0);
  Frame();
  EXPECT_FALSE(glide()->gliding());
}

TEST_F(DirectMoveTest, MovementsInTheWindowSumWhileOnlyTheLastDirectionCounts) {
  MakeCamera();
  auto* g = cameraObject->AddComponent<CameraInertiaMover>().Get();
  Frame(0.5);
  g->AddDeltaVector({3.f, 0.f, 0.f});
  g->AddDeltaVector({0.f, 0.f, 1.f});
  Frame(0.05);
  g->StartTween(0.99f, 1.f, 1.f, false);
  ASSERT_TRUE(g->_decelerationTimingParameters.has_value());
  ExpectNear(g->_decelerationTimingParameters->_initialVelocity, {0.f, 0.f, 4.f / 0.05f}, 1e-2f);
  EXPECT_TRUE(g->dragHistory.empty());
}

TEST_F(DirectMoveTest, TinyOffsetsMoveAndRecordNothing) {
  MakeCamera({2.f, 10.f, 3.f});
  auto* inertia = cameraObject->AddComponent<City::CameraInertiaMove>().Get();
  Frame();
  for (Vector3 v : {Vector3::zero, Vector3(5e-6f, 0.f, 0.f), Vector3(0.f, -7e-6f, 0.f)}) {
    inertia->MoveCamByScreenDelta(v);
    inertia->CameraMoveBase::MoveCamByScreenDelta(v);
  }
  EXPECT_EQ(camPos(), Vector3(2.f, 10.f, 3.f));
  EXPECT_TRUE(glide()->dragHistory.empty());
  inertia->MoveCamByScreenDelta({100.f, 0.f, 0.f});
  ExpectNear(camPos(), {2.5f, 10.f, 3.f});
  ASSERT_EQ(glide()->dragHistory.size(), 1u);
  EXPECT_NEAR(glide()->dragHistory[0].y, 0.5f, 1e-4f);
}

TEST_F(DirectMoveTest, AScreenVectorIsTheDifferenceOfItsEndPoints) {
  MakeCamera({1.f, 10.f, -2.f});
  cameraObject->transform()->SetEulerAngles({50.f, 20.f, 0.f});
  auto* inertia = cameraObject->AddComponent<City::CameraInertiaMove>().Get();
  for (Vector3 v : {Vector3(120.f, -40.f, 0.f), Vector3(-300.f, 500.f, 0.f)}) {
    Vector3 expected = inertia->Screen2WorldPoint(v) - inertia->Screen2WorldPoint(Vector3::zero);
    ExpectNear(inertia->Screen2WorldVector(v), expected);
    EXPECT_NEAR(inertia->Screen2WorldPoint(v).y, 10.f, 1e-3f) << "on the camera's own horizontal plane";
  }
}

TEST_F(DirectMoveTest, ASlowReleaseEndsOnTheNextFrameWithoutMoving) {
  MakeCamera();
  auto* g = cameraObject->AddComponent<CameraInertiaMover>().Get();
  Frame();
  g->AddDeltaVector({0.001f, 0.f, 0.f});
  Frame(0.05);
  g->StartTween(0.99f, 1.f, 1.f, false);  // 0.02 units per second: below the 0.2 threshold at once
  ASSERT_TRUE(g->_decelerationTimingParameters.has_value());
  EXPECT_LE(g->_decelerationTimingParameters->duration(), 0.f);
  Frame();
  EXPECT_FALSE(g->gliding());
  EXPECT_EQ(camPos(), Vector3(0.f, 10.f, 0.f));
}

TEST_F(DirectMoveTest, ATweenGlideBelowOneRunsAgainstTheDrag) {
  MakeCamera();
  auto* g = cameraObject->AddComponent<CameraInertiaMover>().Get();
  g->ease = Engine::Ease::Linear;
  Frame();
  g->AddDeltaVector({0.2f, 0.f, 0.f});
  Frame(0.05);
  g->StartTween(10.f, 1.f, 0.3f, true);  // ln(0.5) < 0
  ASSERT_TRUE(g->gliding());
  for (int i = 0; i < 20 && g->gliding(); ++i) Frame();
  EXPECT_LT(camPos().x, 0.f);
}

}  // namespace
}  // namespace Halvorn::CityTest
