// The CPU render stand-in: passes in pipeline order, cameras drawing their layers with flat and
// vertex colour, texel storage by format, blits and PNG output.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/render/Blitter.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/GL.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ShaderGlobals.h"

namespace Engine {
namespace {

// Appends its name to a log shared by several passes, so the order of the entries is the order of
// execution. The log is held by reference and must outlive the rendering.
class RecordingPass : public RenderPass {
 public:
  RecordingPass(std::vector<std::string>& log, std::string name, RenderPassEvent e) : log_(log), name_(std::move(name)) {
    // Assigned in the body because a base class member cannot appear in this class's initializer
    // list.
    renderPassEvent = e;
  }
  void Execute(RenderingData&) override { log_.push_back(name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Enqueues the same passes, in the order given, each time a camera is rendered. It holds plain
// pointers and owns nothing: the tests keep the passes on their stack, where they must live
// through the Render call.
class RecordingFeature : public RenderFeature {
 public:
  explicit RecordingFeature(std::vector<RenderPass*> passes) : passes_(std::move(passes)) {}
  void AddRenderPasses(RenderingData&) override {
    for (auto* p : passes_) RenderPipeline::EnqueuePass(p);
  }

 private:
  std::vector<RenderPass*> passes_;
};

// Gives each test a 4 x 4 screen and an orthographic camera looking straight down from y = 10. The
// orthographic size is half the view's height, so 2 shows 4 x 4 world units, one per pixel, and
// column x has its centre at world x = -1.5 + x. The expected pixels in the tests rest on this
// mapping.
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
    // A quarter turn about x points the camera down the y axis, so quads lying in the xz plane
    // face it, with world x running along the columns and z along the rows.
    go->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    camera = go->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 2.f;
    data = go->AddComponent<CameraRenderData>();
  }
  void TearDown() override {
    // Features sit in static pipeline state. One left behind would hand the next test pointers to
    // passes that died with this test's stack.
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
    // The triangles share the diagonal from vertex 1 to vertex 2 and wind in opposite directions.
    // The tests expect both to be drawn, so the winding must not matter.
    mesh->triangles = {0, 1, 2, 1, 2, 3};
    mesh->colors = std::move(colors);
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto r = go->AddComponent<MeshRenderer>();
    // Each quad gets a material of its own, so tinting one leaves the others alone.
    r->sharedMaterial = std::make_shared<Material>("Flat");
    r->sharedMaterial->SetColor("_Color", tint);
    return r;
  }

  Ref<Camera> camera;
  Ref<CameraRenderData> data;

 private:
  int savedW_ = 0, savedH_ = 0;
};

// The two features hand over after, transparentA, post, transparentB, before. Ordered by event
// value that is 0, 500, 500, 550, 1000, and the tie at 500 must keep the order of adding, even
// across features.
TEST_F(RenderPipelineTest, PassesRunInEventOrderThenInTheOrderAdded) {
  std::vector<std::string> log;
  RecordingPass late(log, "after", RenderPassEvent::AfterRendering), a(log, "transparentA", RenderPassEvent::AfterRenderingTransparents),
      b(log, "transparentB", RenderPassEvent::AfterRenderingTransparents), first(log, "before", RenderPassEvent::BeforeRendering),
      post(log, "post", RenderPassEvent::BeforeRenderingPostProcessing);
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RenderPass*>{&late, &a}));
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RenderPass*>{&post, &b, &first}));
  RenderPipeline::Render(*camera);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "transparentA", "transparentB", "post", "after"}));
}

TEST_F(RenderPipelineTest, CamerasDrawTheirLayersWithFlatAndVertexColour) {
  Quad(-2.f, 0.f, 0, Color::red);                           // left half
  Quad(0.f, 2.f, 3, Color::green);                          // right half, another layer
  // Drawn last because it is created last. The white tint leaves the vertex colour as it is,
  // half-transparent blue over the whole view.
  Quad(-2.f, 2.f, 0, Color::white, {Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f), Color(0, 0, 1, 0.5f)});
  data->cullingMask = 1 << 0;
  data->backgroundColor = Color::black;
  RenderPipeline::RenderFrame();
  auto target = data->ColorTarget();
  ASSERT_EQ(target->width(), 4);
  Color left = target->GetPixel(0, 1), right = target->GetPixel(3, 1);
  // Blending gives red 1 x (1 - 0.5) = 0.5 and blue 1 x 0.5 = 0.5. The tolerance of one 8-bit
  // level is needed because 0.5 is stored as 128/255.
  EXPECT_NEAR(left.r, 0.5f, 1.f / 255.f) << "red under half-transparent blue";
  EXPECT_NEAR(left.b, 0.5f, 1.f / 255.f);
  EXPECT_EQ(right.g, 0.f) << "layer 3 is not seen";
  EXPECT_NEAR(right.b, 0.5f, 1.f / 255.f);

  camera->SetEnabled(false);
  // White serves as a marker: a render would clear it to the black background, so green still at 1
  // shows that the target was left alone.
  target->Clear(Color::white);
  RenderPipeline::RenderFrame();
  EXPECT_EQ(target->GetPixel(0, 0).g, 1.f) << "a disabled camera renders nothing";
}

// Columns 0..3 of the 4 x 4 view show world x in [-2, -1], ..., [1, 2].
std::vector<bool> RedColumns(const RenderTexture& target) {
  std::vector<bool> red;
  // One row is enough because the quads span the full height of the view, and 0.5 separates red
  // from the black background.
  for (int x = 0; x < target.width(); ++x) red.push_back(target.GetPixel(x, 1).r > 0.5f);
  return red;
}

// An edge at 1e30 is far past what a 32-bit int holds, about 2.1e9, so it has to be limited to the
// view before it becomes a pixel index. -3e38 goes close to the largest float, about 3.4e38. The
// expected columns follow from the pixel centres -1.5, -0.5, 0.5 and 1.5: a quad ending at 0
// covers the first two.
TEST_F(RenderPipelineTest, QuadsFarBeyondTheIntRangeDrawWhatTheyCover) {
  struct Case {
    const char* name;
    float x0, x1;
    std::vector<bool> columns;
  } cases[] = {
      {"covers the view", -1e30f, 1e30f, {true, true, true, true}},
      {"left half, from far out", -3e9f, 0.f, {true, true, false, false}},
      {"right half, to far out", 0.f, 1e20f, {false, false, true, true}},
      {"all beyond the right", 1e30f, 2e30f, {false, false, false, false}},
      {"all beyond the left", -3e38f, -1e30f, {false, false, false, false}},
  };
  data->backgroundColor = Color::black;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto quad = Quad(c.x0, c.x1, 0, Color::red);
    RenderPipeline::RenderFrame();
    EXPECT_EQ(RedColumns(*data->ColorTarget()), c.columns);
    // Removed at once, or this quad would be drawn again in the next case and colour its columns
    // too.
    Object::DestroyImmediate(quad->gameObject());
  }
}

TEST_F(RenderPipelineTest, RandomQuadsOfAnySizeDrawExactlyTheColumnsTheyCover) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> exponent(-3.f, 30.f), unit(0.f, 1.f);
  // A random sign times a power of ten from 1e-3 to 1e30. Drawing the exponent evenly makes tiny
  // and huge coordinates equally frequent; drawing the value evenly would yield almost nothing but
  // huge ones.
  auto coordinate = [&] { return (unit(rng) < 0.5f ? -1.f : 1.f) * std::pow(10.f, exponent(rng)); };
  data->backgroundColor = Color::black;
  for (int round = 0; round < 300; ++round) {
    float x0 = coordinate(), x1 = coordinate();
    // Keeps x0 the left edge, which the coverage test below assumes.
    if (x0 > x1) std::swap(x0, x1);
    auto quad = Quad(x0, x1, 0, Color::red);
    RenderPipeline::RenderFrame();
    const std::vector<bool> red = RedColumns(*data->ColorTarget());
    for (int x = 0; x < 4; ++x) {
      const double centre = -1.5 + x;
      // Within 0.001 of an edge, float rounding may decide either way, so such a column is not
      // judged.
      if (std::fabs(centre - x0) < 1e-3 || std::fabs(centre - x1) < 1e-3) continue;  // on an edge
      EXPECT_EQ(red[x], centre > x0 && centre < x1) << "quad " << x0 << " .. " << x1 << ", column " << x;
    }
    Object::DestroyImmediate(quad->gameObject());
  }
}

// A pass that runs a function: the tests' window into a camera's frame.
class FunctionPass : public RenderPass {
 public:
  FunctionPass(RenderPassEvent e, std::function<void(RenderingData&)> f) : f_(std::move(f)) { renderPassEvent = e; }
  void Execute(RenderingData& data) override { f_(data); }

 private:
  std::function<void(RenderingData&)> f_;
};

// Enqueues no passes and counts its Dispose calls in an int owned by the test. Several features
// can share one counter, which then holds their total.
class DisposeCounter : public RecordingFeature {
 public:
  explicit DisposeCounter(int& count) : RecordingFeature({}), count_(count) {}
  void Dispose() override { ++count_; }

 private:
  int& count_;
};

TEST_F(RenderPipelineTest, NearerSurfacesHideFartherOnesInATargetWithDepth) {
  auto target = std::make_shared<RenderTexture>(4, 4, 24);
  data->targetTexture = target;
  data->cullingMask = 1 << 0;
  // At y = 5 this quad is 5 units from the camera, the green one 10. Being drawn first matters:
  // without a depth test the later green quad would paint over it.
  Quad(-2.f, 2.f, 0, Color::red)->gameObject()->transform()->SetPosition({0.f, 5.f, 0.f});  // nearer, drawn first
  Quad(-2.f, 0.f, 0, Color::green);                                                          // farther, left half
  RenderPipeline::Render(*camera);
  EXPECT_EQ(target->GetPixel(0, 1), Color::red) << "the farther quad is hidden";
  // Orthographic, near 0.3 and far 1000: depth runs linearly with the distance (5).
  EXPECT_NEAR(target->GetDepth(0, 1), (5.f - 0.3f) / (1000.f - 0.3f), 1e-4f);

  // A farther quad on another layer: hidden while the depth stays, shown once it is cleared.
  Quad(0.f, 2.f, 3, Color::blue);
  // The blue quad is 10 units away, a depth of 9.7 / 999.7, about 0.0097, against the 0.0047 left
  // by the red one. It fails the test for as long as that depth stays in the buffer.
  data->cullingMask = 1 << 3;
  data->clearFlags = CameraClearFlags::Nothing;
  RenderPipeline::Render(*camera);
  EXPECT_EQ(target->GetPixel(3, 1), Color::red) << "Nothing clears nothing";
  data->clearFlags = CameraClearFlags::Depth;
  RenderPipeline::Render(*camera);
  // Clearing puts the depth back to 1, so blue now passes on the right half. On the left nothing
  // of layer 3 is drawn, and the old red shows that the colour was not cleared.
  EXPECT_EQ(target->GetPixel(3, 1), Color::blue) << "Depth clears the depth";
  EXPECT_EQ(target->GetPixel(0, 1), Color::red) << "and keeps the colour";
}

TEST_F(RenderPipelineTest, PixelCentresOnASharedEdgeAreDrawnOnce) {
  // 8 x 6 pixels over 8 x 6 world units: the diagonal of a 20 x 20 quad centred on the view runs
  // exactly through pixel centres, where rounding once left a crack between its two triangles
  // (5 units below the camera, as in the scene that showed it).
  Screen::width = 8;
  Screen::height = 6;
  // Half the height: 6 world units over 6 rows, and with the 8 : 6 screen 8 units over 8 columns.
  camera->orthographicSize = 3.f;
  data->backgroundColor = Color::black;
  data->cullingMask = 1 << 0;
  // Half-transparent white on black tells the number of draws apart: none leaves 0, one gives 0.5,
  // two give 0.75. The check below thus catches a crack as well as a doubled edge.
  auto r = Quad(-10.f, 10.f, 0, Color(1.f, 1.f, 1.f, 0.5f));
  // Quad reaches only from -2 to 2 in z, so its vertices are replaced to get the 20 x 20 square.
  // The order stays the same because the triangles index into it.
  r->gameObject()->GetComponent<MeshFilter>()->mesh->vertices = {{-10.f, 0.f, -10.f}, {10.f, 0.f, -10.f}, {-10.f, 0.f, 10.f}, {10.f, 0.f, 10.f}};
  r->gameObject()->transform()->SetPosition({0.f, 5.f, 0.f});
  RenderPipeline::Render(*camera);
  auto target = data->ColorTarget();
  ASSERT_EQ(target->width(), 8);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(target->GetPixel(x, y).r, 0.5f, 1.f / 255.f) << "once at " << x << "," << y;
}

TEST_F(RenderPipelineTest, CommandClearsGoToTheCamerasTargetUnlessOneIsSet) {
  auto target = std::make_shared<RenderTexture>(4, 4, 24), other = std::make_shared<RenderTexture>(2, 2, 24);
  data->targetTexture = target;
  data->backgroundColor = Color::red;
  other->Clear(Color::green);
  // Sets the depth to the nearest value, away from the cleared 1, so a colour clear that also
  // touched the depth would show at the end.
  other->ClearDepth(0.f);
  std::vector<float> seen;
  FunctionPass clear(RenderPassEvent::BeforeRenderingOpaques, [&](RenderingData&) {
    // The camera has already cleared its target when this pass runs, so the depth is spoiled again
    // here to give the recorded clear something to undo.
    target->ClearDepth(0.f);
    CommandList& cmd = RenderPipeline::GetCommandList("clear");
    // Recorded before a target is set, so it goes to the camera's own. The clears run when
    // ExecuteCommandList is called, in the order recorded.
    cmd.ClearRenderTarget(true, false, Color::clear);
    cmd.SetRenderTarget({other});
    cmd.ClearRenderTarget(false, true, Color::blue);
    RenderPipeline::ExecuteCommandList(cmd);
    RenderPipeline::ReleaseCommandList(cmd);
    // Read inside the pass, before the later stages of the frame can write depth.
    seen.push_back(target->GetDepth(1, 1));
  });
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RenderPass*>{&clear}));
  RenderPipeline::Render(*camera);
  // An ASSERT, because seen[0] below needs the entry. Exactly one also shows that the pass ran
  // once.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 1.f) << "the camera's depth cleared";
  EXPECT_EQ(target->GetPixel(1, 1), Color::red) << "and its colour kept";
  EXPECT_EQ(other->GetPixel(0, 0), Color::blue);
  EXPECT_EQ(other->GetDepth(0, 0), 0.f) << "a colour clear leaves the depth";
}

// The throwing pass runs at event 500 and the recording one at 600, so "post" can reach the log
// only if the pipeline carries on after the exception.
TEST_F(RenderPipelineTest, AThrowingPassIsLoggedAndTheOthersRun) {
  std::vector<std::string> log;
  FunctionPass bad(RenderPassEvent::AfterRenderingTransparents, [](RenderingData&) -> void { throw std::runtime_error("no target"); });
  RecordingPass after(log, "post", RenderPassEvent::AfterRenderingPostProcessing);
  RenderPipeline::AddFeature(std::make_shared<RecordingFeature>(std::vector<RenderPass*>{&bad, &after}));
  LogCapture capture;
  RenderPipeline::Render(*camera);
  EXPECT_EQ(capture.Count("no target", LogType::Exception), 1);
  EXPECT_EQ(log, std::vector<std::string>{"post"});
}

TEST_F(RenderPipelineTest, FeaturesAreDisposedWhenTheyLeave) {
  int disposed = 0;
  auto a = std::make_shared<DisposeCounter>(disposed), b = std::make_shared<DisposeCounter>(disposed);
  RenderPipeline::AddFeature(a);
  RenderPipeline::AddFeature(b);
  EXPECT_EQ(RenderPipeline::Features().size(), 2u);
  RenderPipeline::RemoveFeature(a);
  // The second removal finds nothing to remove and must not dispose the feature again.
  RenderPipeline::RemoveFeature(a);
  EXPECT_EQ(disposed, 1) << "once, and only while it was there";
  RenderPipeline::ClearFeatures();
  // One more than before: b is disposed now, while a, already gone, is not counted twice.
  EXPECT_EQ(disposed, 2);
  EXPECT_TRUE(RenderPipeline::Features().empty());
}

TEST(ShaderGlobalsTest, AMaterialsOwnValueWinsOverTheGlobal) {
  // The globals are static and outlast a test, so they are cleared before and after.
  ShaderGlobals::Clear();
  auto tex = std::make_shared<RenderTexture>(1, 1, 0), own = std::make_shared<RenderTexture>(2, 2, 0);
  ShaderGlobals::SetGlobalTexture("_Grab", tex);
  ShaderGlobals::SetGlobalFloat("_Strength", 2.f);
  Material m("Any");
  EXPECT_EQ(ShaderGlobals::LookupTexture(m, "_Grab"), tex);
  EXPECT_EQ(ShaderGlobals::LookupFloat(m, "_Strength"), 2.f);
  // From here the material has its own values. The globals are still set, so the lookups below
  // have both to choose from.
  m.SetTexture("_Grab", own);
  m.SetFloat("_Strength", 0.5f);
  EXPECT_EQ(ShaderGlobals::LookupTexture(m, "_Grab"), own);
  EXPECT_EQ(ShaderGlobals::LookupFloat(m, "_Strength"), 0.5f);
  EXPECT_EQ(ShaderGlobals::GetGlobalTexture("_Missing"), nullptr);
  ShaderGlobals::Clear();
  EXPECT_EQ(ShaderGlobals::GetGlobalTexture("_Grab"), nullptr);
}

TEST(GLTest, TheGraphicsApiProjectionPutsDepthInZeroToOne) {
  for (const Matrix4x4& proj : {Matrix4x4::Perspective(60.f, 1.5f, 0.5f, 100.f), Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 100.f)}) {
    const Matrix4x4 gpu = GL::GetGPUProjectionMatrix(proj, false);
    // The camera looks along negative z in view space, so the near plane at distance 0.5 is z =
    // -0.5 and must map to 0. The far plane at z = -100 must map to 1.
    EXPECT_NEAR(gpu.MultiplyPoint({0.f, 0.f, -0.5f}).z, 0.f, 1e-5f);
    EXPECT_NEAR(gpu.MultiplyPoint({0.f, 0.f, -100.f}).z, 1.f, 1e-4f);
    // A point off the axis, since on the axis x and y would be 0 under both matrices and prove
    // little.
    const Vector3 p = proj.MultiplyPoint({0.3f, 0.2f, -7.f}), q = gpu.MultiplyPoint({0.3f, 0.2f, -7.f});
    EXPECT_FLOAT_EQ(p.x, q.x) << "x and y as the engine has them";
    EXPECT_FLOAT_EQ(p.y, q.y);
  }
}

TEST(RenderTextureTest, FormatsSamplingAndBlits) {
  RenderTexture r8(2, 2, 0, RenderTextureFormat::R8);
  r8.SetPixel(0, 0, Color(0.5f, 0.7f, 0.2f, 0.1f));
  // 0.5 x 255 + 0.5 = 128, so the stored level is 128/255; the green of 0.7 is dropped by the
  // format.
  EXPECT_NEAR(r8.GetPixel(0, 0).r, 128 / 255.f, 1e-6f);
  EXPECT_EQ(r8.GetPixel(0, 0).g, 0.f);
  // Column -5 clamps to 0 and row 9 to 1, the last row of a 2 x 2 texture.
  EXPECT_EQ(r8.GetPixel(-5, 9).r, r8.GetPixel(0, 1).r) << "reads clamp to the edge";
  r8.SetPixel(5, 5, Color::white);  // outside: ignored

  RenderTexture big(4, 4, 0), small(2, 2, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) big.SetPixel(x, y, x < 2 ? Color::white : Color::black);
  Blitter::Blit(big, small);
  // Each texel of the small target covers a 2 x 2 block of one colour, so the results are exactly
  // 1 and 0.
  EXPECT_EQ(small.GetPixel(0, 0).r, 1.f);
  EXPECT_EQ(small.GetPixel(1, 0).r, 0.f);
  Material clear("Hidden/Clear");
  clear.SetColor("_Color", Color::green);
  Blitter::Blit(big, small, &clear);
  // The source is black here, so green can come only from the material's colour.
  EXPECT_EQ(small.GetPixel(1, 1).g, 1.f);

  // Radius 0.5: weights 0.5, 1, 0.5 (a quarter, a half, a quarter) each way.
  RenderTexture dot(5, 5, 0, RenderTextureFormat::Default), out(5, 5, 0, RenderTextureFormat::Default);
  dot.SetPixel(2, 2, Color::white);
  Blitter::BoxBlur(dot, out, 0.5f);
  // The two directions multiply: the centre gets 0.5 x 0.5 = 0.25, a side neighbour 0.25 x 0.5 =
  // 0.125, a corner 0.25 x 0.25 = 0.0625. Two texels away is out of reach and stays 0.
  EXPECT_NEAR(out.GetPixel(2, 2).r, 0.25f, 1.f / 255.f);
  EXPECT_NEAR(out.GetPixel(1, 2).r, 0.125f, 1.f / 255.f);
  EXPECT_NEAR(out.GetPixel(1, 1).r, 0.0625f, 1.f / 255.f);
  EXPECT_EQ(out.GetPixel(0, 2).r, 0.f);
}

TEST(RenderTextureTest, SamplingFarOutsideOrAtNaNReadsAnEdgeTexel) {
  RenderTexture rt(2, 2, 0);
  rt.SetPixel(0, 0, Color::red);
  rt.SetPixel(1, 1, Color::green);
  // The two modes take different paths through Sample. For u = 1e30 the texel position is limited
  // to 2, which GetPixel clamps to column 1, the green corner; -1e30 is limited to -1 and ends at
  // column 0, the red one.
  for (FilterMode mode : {FilterMode::Point, FilterMode::Bilinear}) {
    rt.filterMode = mode;
    EXPECT_EQ(rt.Sample(-1e30f, -1e30f).r, 1.f);
    EXPECT_EQ(rt.Sample(1e30f, 1e30f).g, 1.f);
    EXPECT_EQ(rt.Sample(std::nanf(""), std::nanf("")).r, 1.f) << "NaN reads as 0";
  }
}

TEST(RenderTextureTest, WritesAPngAPersonCanOpen) {
  RenderTexture rt(3, 2, 0);
  // One corner is enough to notice an image stored upside down or mirrored, as the red texel would
  // then come back elsewhere.
  rt.SetPixel(2, 1, Color(1.f, 0.f, 0.f, 1.f));
  Texture2D back;
  std::string error;
  ASSERT_TRUE(back.LoadImage(rt.EncodeToPNG(), error)) << error;
  EXPECT_EQ(back.width(), 3);
  // Packed with red in the highest byte and alpha in the lowest, so this is opaque red. Untouched
  // texels are 0 throughout, alpha included.
  EXPECT_EQ(back.GetPixel32(2, 1), 0xFF0000FFu);
  EXPECT_EQ(back.GetPixel32(0, 0), 0u);

  Texture2D wide(2, 1, TextureFormat::RGBA64);
  wide.SetPixel(1, 0, Color(0.5f, 1.f / 63.f, 0.f, 1.f));
  // With 8 bits, 1/63 x 255 = 4.05 would round to 4/255, off by about 0.0002. With 16 bits the
  // error is at most half of 1/65535, about 0.000008, which is inside the tolerance.
  EXPECT_NEAR(wide.GetPixel(1, 0).g, 1.f / 63.f, 1e-5f) << "16 bits keep what 8 would round";
  EXPECT_EQ(wide.GetPixel32(1, 0) >> 24, 128u);
}

}  // namespace
}  // namespace Engine
