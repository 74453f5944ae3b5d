// The camera's conversions, planes, matrices and the tween runner.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "platform/engine/test/SceneFixture.h"

namespace {

using namespace Engine;

// Checks the engine's numeric code against values worked out by hand: camera conversions,
// matrices, planes, signed angles, rectangle edges, easing curves, tweens and smoothed frame time.
// The camera tests set the screen to 800 x 400 and build their cameras through Make, which adds
// the camera to an already placed object. Tween and frame-time tests move time forward only by
// stepping the fixture's driver. The others are plain calls without a scene. ExpectNear compares
// vectors by component and prints both on a failure.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, eps) << a.ToString() << " vs " << b.ToString();
}

class CameraProjectionTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Screen::width = 800;
    Screen::height = 400;
  }
  void TearDown() override {
    // The screen size is static, so the 800 x 400 of these tests would otherwise carry over into
    // later ones.
    Screen::width = 1080;
    Screen::height = 1920;
    SceneTest::TearDown();
  }
  Camera* Make(bool ortho, Vector3 position, Vector3 euler) {
    auto go = GameObject::Create("cam");
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    Camera* c = go->AddComponent<Camera>().Get();
    c->orthographic = ortho;
    return c;
  }
};

TEST_F(CameraProjectionTest, OrthographicScreenAndWorldMeet) {
  Camera* c = Make(true, {1.f, 2.f, -10.f}, {});
  c->orthographicSize = 2.f;  // 4 units over 400 px; 8 units over 800 px
  EXPECT_FLOAT_EQ(c->aspect(), 2.f);
  ExpectNear(c->WorldToScreenPoint({1.f, 2.f, 0.f}), {400.f, 200.f, 10.f});
  // The point is 4 units right of the camera and 2 below it, at 100 px a unit: 400 + 400 = 800 and
  // 200 - 200 = 0. The z is the depth ahead of the camera, -5 - (-10) = 5.
  ExpectNear(c->WorldToScreenPoint({5.f, 0.f, -5.f}), {800.f, 0.f, 5.f});
  ExpectNear(c->ScreenToWorldPoint({800.f, 0.f, 5.f}), {5.f, 0.f, -5.f});
  Ray r = c->ScreenPointToRay({600.f, 300.f, 0.f});
  // x = 1 + (600 - 400) / 100 = 3 and y = 2 + (300 - 200) / 100 = 3. The ray starts on the near
  // plane, not at the camera.
  ExpectNear(r.origin, {3.f, 3.f, -10.f + c->nearClipPlane});
  ExpectNear(r.direction, Vector3::forward);
}

TEST_F(CameraProjectionTest, PerspectiveRoundTripsAndRaysFanOut) {
  Camera* c = Make(false, {0.f, 5.f, 0.f}, {30.f, 45.f, 0.f});
  c->fieldOfView = 50.f;
  for (Vector3 w : {Vector3(1.f, 0.f, 6.f), Vector3(-3.f, 2.f, 9.f), Vector3(4.f, -1.f, 4.f)}) {
    Vector3 s = c->WorldToScreenPoint(w);
    // The way back works only because s.z carries the depth; x and y alone fix a line of sight,
    // not a point.
    ExpectNear(c->ScreenToWorldPoint(s), w);
    Ray r = c->ScreenPointToRay(s);
    // Measured from the ray's own origin, so the check holds wherever on the line of sight the ray
    // starts.
    Vector3 towards = (w - r.origin).normalized();
    ExpectNear(r.direction, towards);
  }
  // The centre of the screen lies on the forward axis, at the depth given.
  ExpectNear(c->ScreenToWorldPoint({400.f, 200.f, 3.f}), c->transform()->position() + c->transform()->forward() * 3.f);
}

TEST_F(CameraProjectionTest, ADegenerateViewGivesNonFiniteValues) {
  Camera* c = Make(true, {}, {});
  Screen::width = Screen::height = 0;
  Vector3 p = c->ScreenToWorldPoint({0.f, 0.f, 1.f});
  EXPECT_FALSE(std::isfinite(p.x));
}

TEST(MatrixTest, InverseAndComposition) {
  // The uneven scale matters: with it the transpose is not the inverse, so a shortcut fit for pure
  // rotations would fail here.
  Matrix4x4 m = Matrix4x4::TRS({1.f, -2.f, 3.f}, Quaternion::Euler(10.f, 20.f, 30.f), {2.f, 2.f, 0.5f});
  Matrix4x4 id = m * m.inverse();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1.f : 0.f, 1e-5f);
  ExpectNear(m.MultiplyPoint3x4({0.f, 0.f, 0.f}), {1.f, -2.f, 3.f});
  Matrix4x4 singular = Matrix4x4::Scale({1.f, 0.f, 1.f});
  // A scale of 0 in y flattens space and cannot be undone, so the result is marked with NaN.
  EXPECT_TRUE(std::isnan(singular.inverse().m[0][0]));
}

TEST(PlaneTest, RaysMeetItAheadBehindOrNever) {
  Plane ground(Vector3::up, Vector3::zero);
  float t = 0.f;
  EXPECT_TRUE(ground.Raycast({{0.f, 4.f, 0.f}, Vector3::down}, t));
  EXPECT_FLOAT_EQ(t, 4.f);
  // A miss still writes t. From y = 4 going up, the plane at y = 0 lies at t = -4.
  EXPECT_FALSE(ground.Raycast({{0.f, 4.f, 0.f}, Vector3::up}, t));
  EXPECT_FLOAT_EQ(t, -4.f) << "behind the origin, still measured";
  EXPECT_FALSE(ground.Raycast({{0.f, 4.f, 0.f}, Vector3::right}, t));
  // A ray parallel to the plane has no meeting point, and t is set to 0 over the -4 left from the
  // call before.
  EXPECT_EQ(t, 0.f);
  Plane tri({0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}, {0.f, 1.f, 1.f});
  // The corner order decides the side: (b - a) x (c - a) = (1, 0, 0) x (0, 0, 1) = (0, -1, 0). The
  // point at y = 3 is then 2 units behind the plane y = 1, hence the distance of -2.
  ExpectNear(tri.normal, Vector3::down);
  EXPECT_FLOAT_EQ(tri.GetDistanceToPoint({5.f, 3.f, 5.f}), -2.f);
  ExpectNear(tri.ClosestPointOnPlane({5.f, 3.f, 5.f}), {5.f, 1.f, 5.f});
}

class TweenTest : public EngineTest::SceneTest {};

TEST_F(TweenTest, AnEasedMoveLandsOnItsEndAndCanBeKilled) {
  auto go = GameObject::Create("t");
  auto tween = Tween::Move(go->transform(), {10.f, 0.f, 0.f}, 1.f, Ease::OutQuad);
  driver.Step(0.25);
  EXPECT_NEAR(go->transform()->position().x, 10.f * EaseValue(Ease::OutQuad, 0.25f), 1e-4f);
  // These bring the total to 1.25 s, past the duration of 1 s, so the move must stop on its end
  // and not run beyond it.
  for (int i = 0; i < 4; ++i) driver.Step(0.25);
  EXPECT_EQ(go->transform()->position(), Vector3(10.f, 0.f, 0.f));
  EXPECT_FALSE(tween->IsActive());
  auto back = Tween::Move(go->transform(), Vector3::zero, 1.f, Ease::Linear);
  driver.Step(0.25);
  driver.Step(0.25);
  back->Kill();
  driver.Step(0.25);
  // Half of the way from 10 to 0 was done when the tween was killed. The step after that must
  // neither go on nor jump to the end.
  EXPECT_NEAR(go->transform()->position().x, 5.f, 1e-4f);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Vector3AngleTest, SignedAngleTakesItsSignFromTheAxis) {
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.f, 1e-3f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.f, 1e-3f);
  // A zero vector has no direction; the angle is 0 rather than NaN.
  EXPECT_EQ(Vector3::SignedAngle(Vector3::zero, Vector3::right, Vector3::up), 0.f);
}

TEST(RectTest, EdgeSettersKeepTheOppositeEdge) {
  Rect r = Rect::MinMaxRect(10.f, 20.f, 30.f, 60.f);
  r.SetXMin(5.f);
  r.SetYMax(70.f);
  EXPECT_EQ(r, Rect::MinMaxRect(5.f, 20.f, 30.f, 70.f));
  Rect flipped(30.f, 60.f, -20.f, -40.f);  // a negative size spans the same box
  // The box spans x 10 to 30 and y 20 to 60. Each setter moves one edge of that span, so x becomes
  // 10 to 40 and y 0 to 60.
  flipped.SetXMax(40.f);
  flipped.SetYMin(0.f);
  EXPECT_EQ(flipped.xMin(), 10.f);
  EXPECT_EQ(flipped.xMax(), 40.f);
  EXPECT_EQ(flipped.yMin(), 0.f);
  EXPECT_EQ(flipped.yMax(), 60.f);
}

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
  // Walks the enum by value, so a curve is covered only if it lies between Linear and InOutExpo.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutExpo); ++e) {
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.f), 0.f, 1e-3f) << e;
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.f), 1.f, 1e-3f) << e;
  }
}

TEST_F(TweenTest, SmoothDeltaTimeAveragesTheLastFrames) {
  driver.Step(0.1);
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime, 0.1f);
  driver.Step(0.3);
  // The plain mean of the two frames: (0.1 + 0.3) / 2.
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime, 0.2f);
}

}  // namespace
