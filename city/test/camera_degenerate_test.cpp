// Degenerate input never moves the camera to a NaN or infinite place: it stays where it was.
#include <cmath>
#include <functional>

#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraDirectMove.h"
#include "city/test/CameraFixture.h"

namespace Halvorn::CityTest {
namespace {

using City::CameraAreaLimit;
using City::CameraDirectMove;
using City::CameraInertiaMover;
using Engine::Input;
using Engine::Vector3;

// The case lambdas receive a DegenerateTest reference, and C++ does not let a derived test body
// reach protected base members through it. These declarations make them public for that use.
class DegenerateTest : public CameraTest {
 public:
  using CameraTest::camera;
  using CameraTest::cameraObject;
  using CameraTest::Frame;
};

TEST_F(DegenerateTest, TheCameraStaysFiniteAndWhereItWas) {
  struct Case {
    const char* name;
    std::function<void(DegenerateTest&)> setUp;  // before the mover is added
    std::function<void(DegenerateTest&, CameraDirectMove&)> act;
  };
  // A full gesture: press, three moves of 50 by 30 pixels, release. The 20 frames afterwards give
  // a wrongly started glide time to show itself as movement.
  auto drag = [](DegenerateTest& t, CameraDirectMove&) {
    Input::SetTouch(0, {500.f, 1000.f});
    t.Frame();
    for (int i = 1; i <= 3; ++i) {
      Input::SetTouch(0, {500.f + 50.f * i, 1000.f + 30.f * i});
      t.Frame();
    }
    Input::EndTouch(0);
    for (int i = 0; i < 20; ++i) t.Frame();
  };
  auto none = [](DegenerateTest&) {};
  // The first three cases break the screen or camera geometry and then drag. The others keep a
  // valid camera and feed the release or the glide bad values.
  const Case cases[] = {
      {"zero-size screen", [](DegenerateTest&) { Engine::Screen::width = Engine::Screen::height = 0; }, drag},
      {"zero orthographic size", [](DegenerateTest& t) { t.camera->orthographicSize = 0.f; }, drag},
      {"rays parallel to the ground",
       [](DegenerateTest& t) { t.cameraObject->transform()->SetEulerAngles({0.f, 0.f, 0.f}); }, drag},
      {"a release with no movement", none,
       [](DegenerateTest& t, CameraDirectMove&) {
         Input::SetTouch(0, {500.f, 1000.f});
         t.Frame();
         Input::EndTouch(0);
         t.Frame();
         t.Frame();
       }},
      {"no time elapsed", none,
       [](DegenerateTest& t, CameraDirectMove& m) {
         t.Frame();
         // Movement and release fall in the same frame, so a speed computed from them would divide
         // by zero time. Both glide modes, chosen by the last argument, are tried.
         m.mover->AddDeltaVector({1.f, 0.f, 0.f});
         m.mover->StartTween(0.998f, 1.f, 1.f, false);
         m.mover->AddDeltaVector({1.f, 0.f, 0.f});
         m.mover->StartTween(2.f, 1.f, 1.f, true);
         t.Frame();
       }},
      {"the logarithm of a value below zero", none,
       [](DegenerateTest& t, CameraDirectMove& m) {
         t.Frame();
         m.mover->AddDeltaVector({1.f, 0.f, 0.f});
         t.Frame();
         // The tween mode takes the logarithm of distance plus padding, here ln(1 - 5), which has
         // no real value.
         m.mover->StartTween(2.f, 1.f, -5.f, true);
         t.Frame();
       }},
      {"a rate that keeps all of the speed", none,
       [](DegenerateTest& t, CameraDirectMove& m) {
         t.Frame();
         m.mover->AddDeltaVector({1.f, 0.f, 0.f});
         t.Frame();
         // The exponential glide divides by the logarithm of the rate, and ln(1) is 0. The frame
         // before it gives a non-zero elapsed time, so the rate is what is tested.
         m.mover->StartTween(1.f, 1.f, 1.f, false);
         t.Frame();
       }},
      {"a non-finite movement reported", none,
       [](DegenerateTest& t, CameraDirectMove& m) {
         t.Frame();
         m.mover->AddDeltaVector({NAN, 0.f, 0.f});
         m.mover->AddDeltaVector({INFINITY, 0.f, 0.f});
         t.Frame();
         m.mover->StartTween(0.998f, 1.f, 1.f, false);
         t.Frame();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::FrameDriver::Reset();
    // The screen size is global and the first case sets it to zero, so it is restored before the
    // next camera is built.
    Engine::Screen::width = 1000;
    Engine::Screen::height = 2000;
    MakeCamera({3.f, 10.f, 4.f});
    c.setUp(*this);
    auto* move = cameraObject->AddComponent<CameraDirectMove>().Get();
    c.act(*this, *move);
    Vector3 p = camPos();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.ToString();
    // The start is away from the origin in x and z, so a fallback to zero would count as a move.
    ExpectNear(p, {3.f, 10.f, 4.f});
    EXPECT_FALSE(move->mover->gliding());
    // A glide that was refused or dropped must not leave the frame-rate throttle switched off.
    EXPECT_TRUE(IntervalPerf::RenderFrameIntervalEnabled);
  }
}

TEST_F(DegenerateTest, TheAreaLimitOfAZeroSizeScreenCorrectsNothing) {
  Engine::Screen::width = Engine::Screen::height = 0;
  MakeCamera({30.f, 10.f, 0.f});
  auto* limit = cameraObject->AddComponent<CameraAreaLimit>().Get();
  limit->SetPoints({{-1.f, 0.f, -1.f}, {1.f, 0.f, -1.f}, {1.f, 0.f, 1.f}, {-1.f, 0.f, 1.f}});
  // The non-zero start value proves that the event fired and delivered zero. With a normal screen,
  // a camera at x = 30 would be far outside this area.
  Vector3 seen{1.f, 1.f, 1.f};
  limit->onCameraLimited.Add([&](Vector3 d) { seen = d; });
  Frame();
  ExpectNear(camPos(), {30.f, 10.f, 0.f});
  EXPECT_EQ(seen, Vector3::zero);
}

}  // namespace
}  // namespace Halvorn::CityTest
