#pragma once
// Shared by the camera tests: a fresh engine per test on a 1000 x 2000 pixel screen, and an
// orthographic camera 10 units above the ground looking straight down (screen right is world +x,
// screen up is world +z). With orthographic size 5 one world unit spans 200 pixels.
#include <gtest/gtest.h>

#include "luaenv/IntervalPerf.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"

namespace Halvorn::CityTest {

inline constexpr float kPixelsPerUnit = 200.f;

inline void ExpectNear(Engine::Vector3 actual, Engine::Vector3 expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.y, expected.y, eps) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.z, expected.z, eps) << actual.ToString() << " vs " << expected.ToString();
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    savedWidth_ = Engine::Screen::width;
    savedHeight_ = Engine::Screen::height;
    Engine::Screen::width = 1000;
    Engine::Screen::height = 2000;
    IntervalPerf::RenderFrameIntervalEnabled = true;
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Engine::Screen::width = savedWidth_;
    Engine::Screen::height = savedHeight_;
    IntervalPerf::RenderFrameIntervalEnabled = true;
  }

  // The camera object; components are added by the test after it is placed.
  Engine::GameObject* MakeCamera(Engine::Vector3 position = {0.f, 10.f, 0.f}) {
    cameraObject = Engine::GameObject::Create("City Camera");
    camera = cameraObject->AddComponent<Engine::Camera>().Get();
    camera->orthographic = true;
    camera->orthographicSize = 5.f;
    cameraObject->transform()->SetPosition(position);
    cameraObject->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    return cameraObject.Get();
  }
  Engine::Vector3 camPos() const { return cameraObject->transform()->position(); }

  void Frame(double seconds = 0.03) { driver.Step(seconds); }

  Engine::FrameDriver driver;
  Engine::Ref<Engine::GameObject> cameraObject;
  Engine::Camera* camera = nullptr;

 private:
  int savedWidth_ = 0, savedHeight_ = 0;
};

}  // namespace Halvorn::CityTest
