// The extra render passes and the components that feed cameras and materials: the UI depth clear,
// the distortion camera kept in step with the puzzle camera, the switchable distortion, the
// distortion camera switch, the shadow camera's target and matrices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/passes/ComputeHieghtOffset.h"
#include "city/passes/FX_Disort.h"
#include "city/passes/FogPass.h"
#include "city/passes/PostDisort.h"
#include "city/passes/PostDisortParams.h"
#include "city/passes/ShadowRT.h"
#include "city/passes/StageCameraClearDepthFeature.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"
#include "platform/render/Blitter.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/GL.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

using Engine::Color;

constexpr int kPuzzleLayer = 8;
constexpr int kFxLayer = 1;  // "TransparentFX"
constexpr int kUILayer = 5;  // "UI"

class RenderPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    Engine::RenderPipeline::ClearFeatures();
    Engine::ShaderGlobals::Clear();
    savedW_ = Engine::Screen::width;
    savedH_ = Engine::Screen::height;
    Engine::Screen::width = 8;
    Engine::Screen::height = 6;
    Engine::LayerMask::SetLayerName(kPuzzleLayer, "puzzle");
    ResetStatics();
  }
  void TearDown() override {
    Engine::RenderPipeline::ClearFeatures();
    Engine::FrameDriver::Reset();
    Engine::ShaderGlobals::Clear();
    Engine::Screen::width = savedW_;
    Engine::Screen::height = savedH_;
    Engine::LayerMask::SetLayerName(kPuzzleLayer, "");
    ResetStatics();
  }
  static void ResetStatics() {
    PostDisort::rendering = false;
    PostDisort::dismat = nullptr;
    PostDisort::blast_pos = {0.f, 0.f, 0.f};
    PostDisortParams::dis_ref = 0;
    PostDisortParams::dis_cam = nullptr;
  }

  // An orthographic camera at (x, 10, 0) looking straight down, on `layer`, seeing `mask`.
  Engine::Ref<Engine::Camera> MakeCamera(const std::string& name, int mask, int layer = 0, float depth = 0.f, float x = 0.f) {
    auto go = Engine::GameObject::Create(name);
    go->layer = layer;
    go->transform()->SetPosition({x, 10.f, 0.f});
    go->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    auto camera = go->AddComponent<Engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 3.f;
    camera->depth = depth;
    go->AddComponent<Engine::CameraRenderData>()->cullingMask = mask;
    return camera;
  }
  static Engine::CameraRenderData& Settings(const Engine::Ref<Engine::Camera>& camera) {
    return *camera->gameObject()->GetComponent<Engine::CameraRenderData>();
  }
  // A quad at height y over the whole view, on `layer`.
  void Quad(float y, int layer, Color color) {
    auto go = Engine::GameObject::Create("Quad");
    go->layer = layer;
    go->transform()->SetPosition({0.f, y, 0.f});
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->vertices = {{-10.f, 0.f, -10.f}, {10.f, 0.f, -10.f}, {-10.f, 0.f, 10.f}, {10.f, 0.f, 10.f}};
    mesh->triangles = {0, 1, 2, 1, 2, 3};
    go->AddComponent<Engine::MeshFilter>()->mesh = mesh;
    auto r = go->AddComponent<Engine::MeshRenderer>();
    r->sharedMaterial = std::make_shared<Engine::Material>("Flat");
    r->sharedMaterial->SetColor("_Color", color);
  }
  void Frame() {
    driver.Step(0.02);
    Engine::RenderPipeline::RenderFrame();
  }
  // The distortion shader of the app, as a test stand-in: every texel becomes (blast x, blast y,
  // the red of the copy it was given at that texel, 1).
  static void InstallDistortionShader() {
    Engine::Shader::Add(PostDisort::kShaderName);
    Engine::Blitter::Register(PostDisort::kShaderName, [](const Engine::RenderTexture&, Engine::RenderTexture& dest,
                                                          const Engine::Material& m) {
      const Engine::Vector4 c = m.GetVector(PostDisort::kBlastPositionProperty);
      auto copy = std::dynamic_pointer_cast<Engine::RenderTexture>(m.GetTexture(PostDisort::kSourceTextureProperty));
      for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) dest.SetPixel(x, y, Color(c.x, c.y, copy ? copy->GetPixel(x, y).r : 0.f, 1.f));
    });
  }

  Engine::FrameDriver driver;

 private:
  int savedW_ = 0, savedH_ = 0;
};

// The scene camera leaves a near red quad's depth in a shared target; the stage camera then draws
// a farther green UI quad into it without clearing. Only a camera named "Stage Camera" gets its
// depth cleared before it draws, so only then does the UI show.
TEST_F(RenderPassesTest, OnlyTheStageCameraHasItsDepthClearedBeforeItDraws) {
  for (const std::string name : {"Stage Camera", "Other Camera"}) {
    Engine::FrameDriver::Reset();
    Engine::RenderPipeline::ClearFeatures();
    Engine::RenderPipeline::AddFeature(std::make_shared<StageCameraClearDepthFeature>());
    auto target = std::make_shared<Engine::RenderTexture>(8, 6, 24);
    auto scene = MakeCamera("CityCamera", 1 << 0, 0, 0.f);
    Settings(scene).targetTexture = target;
    Settings(scene).backgroundColor = Color::black;
    auto stage = MakeCamera(name, 1 << kUILayer, kUILayer, 1.f);
    Settings(stage).targetTexture = target;
    Settings(stage).clearFlags = Engine::CameraClearFlags::Nothing;
    Quad(5.f, 0, Color::red);
    Quad(0.f, kUILayer, Color::green);
    Frame();
    if (name == "Stage Camera") {
      EXPECT_EQ(target->GetPixel(3, 3), Color::green) << "the UI is not depth-tested against the scene";
    } else {
      EXPECT_EQ(target->GetPixel(3, 3), Color::red) << name;
    }
  }
  StageCameraClearDepthFeature feature;
  feature.Create();
  EXPECT_EQ(feature.m_StageCameraClearDepthPass->renderPassEvent, Engine::RenderPassEvent::BeforeRenderingOpaques);
  EXPECT_STREQ(StageCameraClearDepthFeature::StageCameraClearDepthPass::ProfilerTag, "ClearDepthForUI");
}

TEST_F(RenderPassesTest, TheStageDepthClearKeepsTheColour) {
  Engine::RenderPipeline::AddFeature(std::make_shared<StageCameraClearDepthFeature>());
  auto target = std::make_shared<Engine::RenderTexture>(8, 6, 24);
  target->Clear(Color::red);
  target->ClearDepth(0.f);
  auto stage = MakeCamera("Stage Camera", 0, kUILayer);
  Settings(stage).targetTexture = target;
  Settings(stage).clearFlags = Engine::CameraClearFlags::Nothing;
  Frame();
  EXPECT_EQ(target->GetDepth(2, 2), 1.f);
  EXPECT_EQ(target->GetPixel(2, 2), Color::red);
}

// The puzzle camera sees "puzzle" and "TransparentFX" and sits on "puzzle"; the distortion camera
// "Camera_Dis" renders after it into a target of the wrong size.
class DistortionCameraTest : public RenderPassesTest {
 protected:
  void SetUp() override {
    RenderPassesTest::SetUp();
    feature = std::make_shared<FX_Disort>();
    Engine::RenderPipeline::AddFeature(feature);
    puzzle = MakeCamera("PuzzleCamera", 1 << kPuzzleLayer | 1 << kFxLayer, kPuzzleLayer, 0.f);
    puzzle->orthographicSize = 4.5f;
    dis = MakeCamera(FX_Disort::kDistortionCameraName, 1 << kFxLayer, 0, 1.f);
    first = std::make_shared<Engine::RenderTexture>(2, 2, 0);
    first->Create();
    Settings(dis).targetTexture = first;
  }
  std::shared_ptr<Engine::RenderTexture> Target() { return Settings(dis).targetTexture; }

  std::shared_ptr<FX_Disort> feature;
  Engine::Ref<Engine::Camera> puzzle, dis;
  std::shared_ptr<Engine::RenderTexture> first;
};

TEST_F(DistortionCameraTest, FollowsThePuzzleCamerasSizeAndZoomAndPublishesItsImage) {
  Frame();
  EXPECT_EQ(feature->m_ScriptablePass->puzzle_camera, puzzle);
  EXPECT_EQ(feature->m_ScriptablePass->rtd.width, 8);
  auto made = Target();
  ASSERT_NE(made, first);
  EXPECT_FALSE(first->IsCreated()) << "the old target is released";
  EXPECT_EQ(made->width(), 8);
  EXPECT_EQ(made->height(), 6);
  EXPECT_TRUE(made->IsCreated());
  EXPECT_EQ(dis->orthographicSize, 4.5f);
  EXPECT_EQ(Engine::ShaderGlobals::GetGlobalTexture(FX_Disort::kGrabTextureName), made);

  // The same size: the target stays; the zoom follows.
  puzzle->orthographicSize = 2.f;
  Frame();
  EXPECT_EQ(Target(), made);
  EXPECT_EQ(dis->orthographicSize, 2.f);

  // The screen changes: a new target at the new size, the old one released.
  Engine::Screen::width = 10;
  Engine::Screen::height = 4;
  Frame();
  auto resized = Target();
  ASSERT_NE(resized, made);
  EXPECT_FALSE(made->IsCreated());
  EXPECT_EQ(resized->width(), 10);
  EXPECT_EQ(resized->height(), 4);
  EXPECT_EQ(Engine::ShaderGlobals::GetGlobalTexture(FX_Disort::kGrabTextureName), resized);
  Frame();
  EXPECT_EQ(Target(), resized) << "and kept once it fits";

  // The feature leaves the pipeline: what it made is released and no longer published.
  Engine::RenderPipeline::RemoveFeature(feature);
  EXPECT_FALSE(resized->IsCreated());
  EXPECT_EQ(Target(), nullptr);
  EXPECT_EQ(Engine::ShaderGlobals::GetGlobalTexture(FX_Disort::kGrabTextureName), nullptr);
}

TEST_F(DistortionCameraTest, HoldsThePuzzleCameraWeakly) {
  Frame();
  Engine::Object::DestroyImmediate(puzzle->gameObject());
  EXPECT_FALSE(feature->m_ScriptablePass->puzzle_camera);
  Frame();
  EXPECT_FALSE(feature->m_ScriptablePass->puzzle_camera) << "nothing qualifies now";
  auto second = MakeCamera("PuzzleCamera2", 1 << kPuzzleLayer | 1 << kFxLayer, kPuzzleLayer, -1.f);
  second->orthographicSize = 7.f;
  Frame();
  EXPECT_EQ(feature->m_ScriptablePass->puzzle_camera, second);
  EXPECT_EQ(dis->orthographicSize, 7.f);
}

TEST_F(DistortionCameraTest, OnlyACameraOnThePuzzleLayerSeeingPuzzleAndEffectsQualifies) {
  struct Case {
    int mask, layer;
    bool qualifies;
  };
  for (const Case& c : {Case{1 << kPuzzleLayer, kPuzzleLayer, false}, Case{1 << kFxLayer, kPuzzleLayer, false},
                        Case{1 << kPuzzleLayer | 1 << kFxLayer, 0, false},
                        Case{1 << kPuzzleLayer | 1 << kFxLayer | 1 << 3, kPuzzleLayer, true}}) {
    auto camera = MakeCamera("Candidate", c.mask, c.layer);
    EXPECT_EQ(FX_Disort::CustomRenderPass::IsPuzzleCamera(*camera), c.qualifies) << c.mask << " on " << c.layer;
    Engine::Object::DestroyImmediate(camera->gameObject());
  }
  Engine::LayerMask::SetLayerName(kPuzzleLayer, "");
  EXPECT_FALSE(FX_Disort::CustomRenderPass::IsPuzzleCamera(*puzzle)) << "no layer named puzzle";
}

TEST_F(DistortionCameraTest, ADistortionCameraWithoutATargetIsASceneError) {
  Settings(dis).targetTexture = nullptr;
  Engine::LogCapture log;
  Frame();
  EXPECT_EQ(log.Count("Camera_Dis has no target texture", Engine::LogType::Exception), 1);
  EXPECT_EQ(dis->orthographicSize, 3.f) << "the step did nothing";
  EXPECT_EQ(Engine::ShaderGlobals::GetGlobalTexture(FX_Disort::kGrabTextureName), nullptr);
}

// The three extra features with the fog pass, in the pipeline's order of events: the depth clear
// before the opaque objects, the distortion camera step after the transparent ones (with the fog
// pass, in the order added), the distortion after post-processing.
TEST_F(RenderPassesTest, ExtraPassesRunInThePipelinesOrder) {
  InstallDistortionShader();
  auto stage = std::make_shared<StageCameraClearDepthFeature>();
  auto post = std::make_shared<PostDisort>();
  auto fx = std::make_shared<FX_Disort>();
  auto fog = std::make_shared<Halvorn::City::FogPass>();
  for (const std::shared_ptr<Engine::RenderFeature>& f : std::vector<std::shared_ptr<Engine::RenderFeature>>{post, fog, stage, fx})
    Engine::RenderPipeline::AddFeature(f);
  EXPECT_EQ(stage->m_StageCameraClearDepthPass->renderPassEvent, Engine::RenderPassEvent::BeforeRenderingOpaques);
  EXPECT_EQ(fx->m_ScriptablePass->renderPassEvent, Engine::RenderPassEvent::AfterRenderingTransparents);
  EXPECT_EQ(fog->m_ScriptablePass->renderPassEvent, Engine::RenderPassEvent::AfterRenderingTransparents);
  EXPECT_EQ(post->m_ScriptablePass->renderPassEvent, Engine::RenderPassEvent::AfterRenderingPostProcessing);

  // One stage camera that draws exactly the puzzle layer gets both the depth clear and the
  // distortion: its quad is drawn only if the clear came first, and the distortion, which runs
  // last, sees the quad in its copy.
  PostDisort::Play();
  auto target = std::make_shared<Engine::RenderTexture>(8, 6, 24);
  target->ClearDepth(0.f);
  auto camera = MakeCamera("Stage Camera", 1 << kPuzzleLayer, kPuzzleLayer);
  Settings(camera).targetTexture = target;
  Settings(camera).clearFlags = Engine::CameraClearFlags::Nothing;
  Quad(0.f, kPuzzleLayer, Color::red);
  Frame();
  const Color c = target->GetPixel(4, 3);
  EXPECT_NEAR(c.r, 0.5f, 1.f / 255.f) << "the distortion ran last";
  EXPECT_EQ(c.b, 1.f) << "after the quad was drawn, which needed the depth clear first";
}

TEST_F(RenderPassesTest, DistortionDrawsOnlyWhilePlayingOnAPuzzleOnlyCamera) {
  InstallDistortionShader();
  auto feature = std::make_shared<PostDisort>();
  Engine::RenderPipeline::AddFeature(feature);
  ASSERT_TRUE(PostDisort::dismat);
  EXPECT_EQ(PostDisort::dismat->shaderName(), PostDisort::kShaderName);
  auto camera = MakeCamera("PuzzleCamera", 1 << kPuzzleLayer, kPuzzleLayer);
  Settings(camera).backgroundColor = Color::green;
  auto image = [&] { return Settings(camera).ColorTarget()->GetPixel(1, 1); };

  Frame();
  EXPECT_EQ(image(), Color::green) << "stopped";
  EXPECT_FALSE(feature->m_ScriptablePass->rt) << "no copy before it plays";

  PostDisort::Play();
  EXPECT_TRUE(PostDisort::rendering);
  Frame();
  EXPECT_NEAR(image().r, 0.5f, 1.f / 255.f) << "the blast at the origin, seen straight on, is the centre";
  EXPECT_NEAR(image().g, 0.5f, 1.f / 255.f);
  auto rt = feature->m_ScriptablePass->rt;
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->width(), 8);
  EXPECT_EQ(rt->GetPixel(1, 1), Color::green) << "the copy holds the camera's image before the distortion";
  EXPECT_EQ(PostDisort::dismat->GetTexture(PostDisort::kSourceTextureProperty), rt);

  // Off centre: the camera 2 units to the right sees the origin at a quarter of its width
  // (half width 4 units at size 3 and aspect 4:3).
  Engine::Object::DestroyImmediate(camera->gameObject());
  camera = MakeCamera("PuzzleCamera", 1 << kPuzzleLayer, kPuzzleLayer, 0.f, 2.f);
  Settings(camera).backgroundColor = Color::green;
  Frame();
  EXPECT_NEAR(PostDisort::dismat->GetVector(PostDisort::kBlastPositionProperty).x, 0.25f, 1e-5f);
  EXPECT_EQ(feature->m_ScriptablePass->rt, rt) << "the copy is made once and kept";

  // Another layer besides puzzle: no distortion.
  Settings(camera).cullingMask |= 1 << 3;
  Frame();
  EXPECT_EQ(image(), Color::green);

  Settings(camera).cullingMask = 1 << kPuzzleLayer;
  PostDisort::Stop();
  EXPECT_FALSE(PostDisort::rendering);
  Frame();
  EXPECT_EQ(image(), Color::green);
}

TEST_F(RenderPassesTest, WithoutItsShaderTheDistortionDoesNothing) {
  Engine::RenderPipeline::AddFeature(std::make_shared<PostDisort>());
  // Shaders stay known for the process: another test may have made this one known.
  EXPECT_EQ(static_cast<bool>(PostDisort::dismat), static_cast<bool>(Engine::Shader::Find(PostDisort::kShaderName)));
  PostDisort::dismat = nullptr;
  PostDisort::Play();
  auto camera = MakeCamera("PuzzleCamera", 1 << kPuzzleLayer, kPuzzleLayer);
  Settings(camera).backgroundColor = Color::green;
  Frame();
  EXPECT_EQ(Settings(camera).ColorTarget()->GetPixel(1, 1), Color::green);
}

TEST_F(RenderPassesTest, TheDistortionCameraIsOnWhileAnyUserIsEnabled) {
  // A user enabled before the camera object exists counts nothing.
  auto early = Engine::GameObject::Create("Early")->AddComponent<PostDisortParams>();
  EXPECT_EQ(PostDisortParams::dis_ref, 0);
  EXPECT_FALSE(PostDisortParams::dis_cam);

  auto dis = MakeCamera(FX_Disort::kDistortionCameraName, 0);
  dis->SetEnabled(false);
  auto a = Engine::GameObject::Create("A")->AddComponent<PostDisortParams>();
  auto b = Engine::GameObject::Create("B")->AddComponent<PostDisortParams>();
  EXPECT_EQ(PostDisortParams::dis_ref, 2);
  EXPECT_EQ(PostDisortParams::dis_cam, dis->gameObject());
  EXPECT_TRUE(dis->enabled());
  a->SetEnabled(false);
  EXPECT_EQ(PostDisortParams::dis_ref, 1);
  EXPECT_TRUE(dis->enabled()) << "one user left";
  b->SetEnabled(false);
  EXPECT_EQ(PostDisortParams::dis_ref, 0);
  EXPECT_FALSE(dis->enabled());
  early->SetEnabled(false);
  EXPECT_EQ(PostDisortParams::dis_ref, 0) << "never below 0";
  EXPECT_FALSE(dis->enabled());
}

TEST_F(RenderPassesTest, TheShadowCameraGetsItsOwnTargetWhenItStarts) {
  auto camera = MakeCamera("ShadowCamera", 1);
  camera->gameObject()->AddComponent<ShadowRT>();
  Engine::GameObject::Create("Bare")->AddComponent<Engine::Camera>()->gameObject()->AddComponent<ShadowRT>();
  Engine::LogCapture log;
  auto lone = Engine::GameObject::Create("NoCamera");
  lone->AddComponent<ShadowRT>();
  driver.Step(0.02);
  auto target = Settings(camera).targetTexture;
  ASSERT_TRUE(target);
  EXPECT_EQ(target->width(), ShadowRT::kSize);
  EXPECT_EQ(target->height(), 2048);
  EXPECT_EQ(target->depth(), 0);
  EXPECT_FALSE(target->hasDepthBuffer());
  EXPECT_EQ(target->filterMode, Engine::FilterMode::Trilinear);
  EXPECT_TRUE(target->IsCreated());
  auto* bare = Engine::GameObject::Find("Bare")->GetComponent<Engine::CameraRenderData>();
  ASSERT_NE(bare, nullptr) << "a camera without render settings gets them";
  EXPECT_EQ(bare->targetTexture->width(), 2048);
  EXPECT_EQ(log.Count("ShadowRT needs a camera", Engine::LogType::Exception), 1);
  EXPECT_EQ(lone->GetComponent<Engine::CameraRenderData>(), nullptr);
}

TEST_F(RenderPassesTest, TheSkinnedMeshGetsTheShadowCamerasMatricesEveryFrame) {
  auto shadow = MakeCamera("ShadowCamera", 1);
  shadow->orthographicSize = 5.f;
  auto shadowTarget = std::make_shared<Engine::RenderTexture>(4, 4, 0);
  Settings(shadow).targetTexture = shadowTarget;
  auto go = Engine::GameObject::Create("Hero");
  auto renderer = go->AddComponent<Engine::SkinnedMeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Hero/Skin");
  auto offset = go->AddComponent<ComputeHieghtOffset>();
  offset->depth_camera = shadow;
  driver.Step(0.02);

  auto material = renderer->material();
  const Engine::Matrix4x4 vp = material->GetMatrix("vp_matrix"), v = material->GetMatrix("v_matrix");
  // The camera 10 above the ground looks down: the ground's origin is 10 in front of it, at depth
  // (10 - near) / (far - near) in the renderer's 0..1 range, and in the middle of its image.
  const Engine::Vector3 p = vp.MultiplyPoint({0.f, 0.f, 0.f});
  EXPECT_NEAR(p.x, 0.f, 1e-5f);
  EXPECT_NEAR(p.z, (10.f - 0.3f) / (1000.f - 0.3f), 1e-4f);
  EXPECT_NEAR(vp.MultiplyPoint({5.f * 4.f / 3.f, 0.f, 0.f}).x, 1.f, 1e-4f) << "the right edge of its view";
  EXPECT_NEAR(v.MultiplyPoint({0.f, 0.f, 0.f}).z, -10.f, 1e-4f) << "view space looks down -z";
  EXPECT_EQ(material->GetTexture("_ShadowTex"), shadowTarget);

  // Every frame: the camera moves, the matrices follow.
  shadow->gameObject()->transform()->SetPosition({0.f, 20.f, 0.f});
  driver.Step(0.02);
  EXPECT_NEAR(material->GetMatrix("v_matrix").MultiplyPoint({0.f, 0.f, 0.f}).z, -20.f, 1e-4f);
}

TEST_F(RenderPassesTest, TheShadowMatricesNeedARendererAndACamera) {
  Engine::LogCapture log;
  auto noRenderer = Engine::GameObject::Create("NoRenderer")->AddComponent<ComputeHieghtOffset>();
  noRenderer->depth_camera = MakeCamera("ShadowCamera", 1);
  auto go = Engine::GameObject::Create("NoCamera");
  auto renderer = go->AddComponent<Engine::SkinnedMeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Hero/Skin");
  go->AddComponent<ComputeHieghtOffset>();
  driver.Step(0.02);
  driver.Step(0.02);
  EXPECT_EQ(log.Count("needs a skinned mesh renderer", Engine::LogType::Exception), 2) << "each frame";
  EXPECT_EQ(log.Count("has no depth_camera", Engine::LogType::Exception), 2);
  EXPECT_FALSE(renderer->sharedMaterial->HasProperty("vp_matrix"));
}

}  // namespace
