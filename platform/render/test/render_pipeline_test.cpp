// The CPU render stand-in: passes in pipeline order, cameras drawing their layers with flat and
// vertex colour, texel storage by format, blits and PNG output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/render/Blitter.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderPipeline.h"

namespace Engine {
namespace {

class RecordingPass : public RenderPass {
 public:
  RecordingPass(std::vector<std::string>& log, std::string name, RenderPassEvent e) : log_(log), name_(std::move(name)) {
    renderPassEvent = e;
  }
  void Execute(RenderingData&) override { log_.push_back(name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class RecordingFeature : public RenderFeature {
 public:
  explicit RecordingFeature(std::vector<RecordingPass*> passes) : passes_(std::move(passes)) {}
  void AddRenderPasses(RenderingData&) override {
    for (auto* p : passes_) RenderPipeline::EnqueuePass(p);
  }

 private:
  std::vector<RecordingPass*> passes_;
};

class RenderPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameDriver::Reset();
    RenderPipeline::ClearFeatures();
    savedW_ = Screen::width;
    savedH_ = Screen::height;
    Screen::width = 4;
    Screen::height = 4;
    auto go = GameObject::Create("Cam");
    go->transform()->SetPosition({0.f, 10.f, 0.f});
    go->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    camera = go->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 2.f;
    data = go->AddComponent<CameraRenderData>();
  }
  void TearDown() override {
    RenderPipeline::ClearFeatures();
    FrameDriver::Reset();
    Screen::width = savedW_;
    Screen::height = savedH_;
  }
  // A quad over x in [x0, x1], z in [-2, 2] on `layer`.
  Ref<MeshRenderer> Quad(float x0, float x1, int layer, Color tint, std::vector<Color> colors = {}) {
    auto go = GameObject::Create("Quad");
    go->layer = layer;
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{x0, 0.f, -2.f}, {x1, 0.f, -2.f}, {x0, 0.f, 2.f}, {x1, 0.f, 2.f}};
    mesh->triangles = {0, 1, 2, 1, 2, 3};
    mesh->colors = std::move(colors);
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto r = go->AddComponent<MeshRenderer>();
    r->sharedMaterial = std::make_shared<Material>("Flat");
    r->sharedMaterial->SetColor("_Color", tint);
    return r;
  }

  Ref<Camera> camera;
  Ref<CameraRenderData> data;

 private:
  int savedW_ = 0, savedH_ = 0;
};

TEST_F(RenderPipelineTest, PassesRunInEventOrderThenInTheOrderAdded) {
  std::vector<std::string> log;
  RecordingPass late(log, "after", RenderPassEvent::AfterRendering), a(log, "transparentA", RenderPassEvent::AfterRenderingTransparents),
      b(log, "transparentB", RenderPassEvent::AfterRenderingTransparents), first(log, "before", RenderPassEvent::BeforeRendering),
      post(log, "post", RenderPassEvent::BeforeRenderingPostProcessing);
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RecordingPass*>{&late, &a}));
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RecordingPass*>{&post, &b, &first}));
  RenderPipeline::Render(*camera);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "transparentA", "transparentB", "post", "after"}));
}

TEST_F(RenderPipelineTest, CamerasDrawTheirLayersWithFlatAndVertexColour) {
  Quad(-2.f, 0.f, 0, Color::red);                           // left half
  Quad(0.f, 2.f, 3, Color::green);                          // right half, another layer
  Quad(-2.f, 2.f, 0, Color::white, {Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f)});
  data->cullingMask = 1 << 0;
  data->backgroundColor = Color::black;
  RenderPipeline::RenderFrame();
  auto target = data->ColorTarget();
  ASSERT_EQ(target->width(), 4);
  Color left = target->GetPixel(0, 1), right = target->GetPixel(3, 1);
  EXPECT_NEAR(left.r, 0.5f, 1.f / 255.f) << "red under half-transparent blue";
  EXPECT_NEAR(left.b, 0.5f, 1.f / 255.f);
  EXPECT_EQ(right.g, 0.f) << "layer 3 is not seen";
  EXPECT_NEAR(right.b, 0.5f, 1.f / 255.f);

  camera->SetEnabled(false);
  target->Clear(Color::white);
  RenderPipeline::RenderFrame();
  EXPECT_EQ(target->GetPixel(0, 0).g, 1.f) << "a disabled camera renders nothing";
}

TEST(RenderTextureTest, FormatsSamplingAndBlits) {
  RenderTexture r8(2, 2, 0, RenderTextureFormat::R8);
  r8.SetPixel(0, 0, Color(0.5f, 0.7f, 0.2f, 0.1f));
  EXPECT_NEAR(r8.GetPixel(0, 0).r, 128 / 255.f, 1e-6f);
  EXPECT_EQ(r8.GetPixel(0, 0).g, 0.f);
  EXPECT_EQ(r8.GetPixel(-5, 9).r, r8.GetPixel(0, 1).r) << "reads clamp to the edge";
  r8.SetPixel(5, 5, Color::white);  // outside: ignored

  RenderTexture big(4, 4, 0), small(2, 2, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) big.SetPixel(x, y, x < 2 ? Color::white : Color::black);
  Blitter::Blit(big, small);
  EXPECT_EQ(small.GetPixel(0, 0).r, 1.f);
  EXPECT_EQ(small.GetPixel(1, 0).r, 0.f);
  Material clear("Hidden/Clear");
  clear.SetColor("_Color", Color::green);
  Blitter::Blit(big, small, &clear);
  EXPECT_EQ(small.GetPixel(1, 1).g, 1.f);

  // Radius 0.5: weights 0.5, 1, 0.5 (a quarter, a half, a quarter) each way.
  RenderTexture dot(5, 5, 0, RenderTextureFormat::Default), out(5, 5, 0, RenderTextureFormat::Default);
  dot.SetPixel(2, 2, Color::white);
  Blitter::BoxBlur(dot, out, 0.5f);
  EXPECT_NEAR(out.GetPixel(2, 2).r, 0.25f, 1.f / 255.f);
  EXPECT_NEAR(out.GetPixel(1, 2).r, 0.125f, 1.f / 255.f);
  EXPECT_NEAR(out.GetPixel(1, 1).r, 0.0625f, 1.f / 255.f);
  EXPECT_EQ(out.GetPixel(0, 2).r, 0.f);
}

TEST(RenderTextureTest, WritesAPngAPersonCanOpen) {
  RenderTexture rt(3, 2, 0);
  rt.SetPixel(2, 1, Color(1.f, 0.f, 0.f, 1.f));
  Texture2D back;
  std::string error;
  ASSERT_TRUE(back.LoadImage(rt.EncodeToPNG(), error)) << error;
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.GetPixel32(2, 1), 0xFF0000FFu);
  EXPECT_EQ(back.GetPixel32(0, 0), 0u);

  Texture2D wide(2, 1, TextureFormat::RGBA64);
  wide.SetPixel(1, 0, Color(0.5f, 1.f / 63.f, 0.f, 1.f));
  EXPECT_NEAR(wide.GetPixel(1, 0).g, 1.f / 63.f, 1e-5f) << "16 bits keep what 8 would round";
  EXPECT_EQ(wide.GetPixel32(1, 0) >> 24, 128u);
}

}  // namespace
}  // namespace Engine
