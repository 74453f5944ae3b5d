/*
 * Builds a small scene in which a fog mask can be rendered and read back pixel by pixel. SetUp
 * resets the engine, wires the camera, its render settings, the fog parameters and the mask
 * component together, and runs a first frame. Tests then advance with Frame and sample the result
 * with Red. The screen size is process-wide, so SetUp saves it and TearDown puts it back.
 */
#pragma once
// Shared by the fog tests.
#include <gtest/gtest.h>

#include <memory>

#include "city/masks/FogCameraParams.h"
#include "city/masks/GenFogMask.h"
#include "city/masks/WarFogHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderPipeline.h"

namespace Halvorn::City {

// A mask camera looking straight down on x, z in [-4, 4], drawing the layer "BeautyGirl" into an
// 8 x 8 image; a fog helper whose grid (0, 0)..(8, 8) covers exactly that view.
class FogFixture : public ::testing::Test {
 protected:
  static constexpr int kMaskLayer = 9;

  void SetUp() override {
    Engine::FrameDriver::Reset();
    // Starts with no features, whatever an earlier test added.
    Engine::RenderPipeline::ClearFeatures();
    savedW_ = Engine::Screen::width;
    savedH_ = Engine::Screen::height;
    Engine::Screen::width = 8;
    Engine::Screen::height = 8;
    Engine::LayerMask::SetLayerName(kMaskLayer, GenFogMask::kMaskLayer);

    cameraObject = Engine::GameObject::Create(GenFogMask::kMaskCameraName);
    cameraObject->transform()->SetPosition({0.f, 10.f, 0.f});
    cameraObject->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    camera = cameraObject->AddComponent<Engine::Camera>();
    camera->orthographic = true;
    // Half the view height: 8 units over 8 pixels makes one pixel one world unit.
    camera->orthographicSize = 4.f;
    camera->SetEnabled(false);
    auto data = cameraObject->AddComponent<Engine::CameraRenderData>();
    // Layer 9 alone, so the mask is 512.
    data->cullingMask = 1 << kMaskLayer;
    data->backgroundColor = Engine::Color::black;

    quadTemplate = Engine::GameObject::CreateDetached("FogQuad");
    quadTemplate->AddComponent<Engine::MeshFilter>();
    quadTemplate->AddComponent<Engine::MeshRenderer>();
    params = cameraObject->AddComponent<FogCameraParams>();
    // A borrowed pointer: the fixture's unique_ptr owns the template, which must outlive its use
    // by the params.
    params->fog_quad = quadTemplate.get();
    params->gen_fog_mat = std::make_shared<Engine::Material>("Halvorn/FogQuad");
    params->fog_mat = std::make_shared<Engine::Material>("Halvorn/Fog");

    maskObject = Engine::GameObject::Create("FogMask");
    mask = maskObject->AddComponent<GenFogMask>();
    Frame();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Engine::Screen::width = savedW_;
    Engine::Screen::height = savedH_;
    Engine::LayerMask::SetLayerName(kMaskLayer, "");
  }

  // Steps first, so the render shows what the components did in this frame.
  void Frame(double seconds = 0.25) {
    driver.Step(seconds);
    Engine::RenderPipeline::RenderFrame();
  }
  float Red(int x, int y) { return cameraObject->GetComponent<Engine::CameraRenderData>()->ColorTarget()->GetPixel(x, y).r; }
  static GenFogMask::Quad Square(float side) {
    WarFogHelper h({}, {4.f, 0.f, -4.f}, 1.f);
    return h.ConvertRect(0.f, 0.f, side, side);
  }

  Engine::FrameDriver driver;
  Engine::Ref<Engine::GameObject> cameraObject, maskObject;
  Engine::Ref<Engine::Camera> camera;
  Engine::Ref<FogCameraParams> params;
  Engine::Ref<GenFogMask> mask;
  std::unique_ptr<Engine::GameObject> quadTemplate;

 private:
  int savedW_ = 0, savedH_ = 0;
};

}  // namespace Halvorn::City
