// The fog pass: which cameras get it, the size of its temporaries, the blur it writes into the
// fog mask, and the in-place blur of the city cameras.
#include <gtest/gtest.h>

#include "city/passes/FogPass.h"
#include "city/test/FogFixture.h"
#include "platform/render/Blitter.h"

namespace Halvorn::City {
namespace {

using Engine::Color;

// Adds the blur material and the pass itself to what FogFixture builds. The pass sits in
// RenderPipeline's static feature list, so a plain Render call runs it, while pass() lets a test
// drive its phases by hand: Setup picks the mode, OnCameraSetup makes the temporaries,
// OnCameraCleanup frees them and resets the mode.
class FogPassTest : public FogFixture {
 protected:
  // The base goes first because the next line already writes through params.
  void SetUp() override {
    FogFixture::SetUp();
    params->blur_mat = std::make_shared<Engine::Material>("Hidden/BoxBlur");
    feature = std::make_shared<FogPass>();
    Engine::RenderPipeline::AddFeature(feature);
  }
  // The feature list and UrpBlurCity are static and outlive the fixture. Left alone, they would
  // carry one test's pass and city blur into the next.
  void TearDown() override {
    Engine::RenderPipeline::ClearFeatures();
    GenFogMask::UrpBlurCity = false;
    FogFixture::TearDown();
  }
  FogPass::CustomRenderPass& pass() { return *feature->m_ScriptablePass; }

  // The temporaries' size for a camera target of w x h.
  std::pair<int, int> TempSize(Engine::Camera* cam, int w, int h) {
    // Setup must precede OnCameraSetup: it decides the mode for this camera, and clean-up puts the
    // mode back to None. So every call of this helper needs its own Setup.
    EXPECT_TRUE(pass().Setup(cam));
    Engine::RenderingData data;
    data.camera = cam;
    data.cameraTargetDescriptor.width = w;
    data.cameraTargetDescriptor.height = h;
    Engine::CommandList& cmd = Engine::RenderPipeline::GetCommandList("test");
    pass().OnCameraSetup(cmd, data);
    auto a = Engine::RenderPipeline::Temporary(FogPass::CustomRenderPass::TempRtAId);
    auto b = Engine::RenderPipeline::Temporary(FogPass::CustomRenderPass::TempRtBId);
    EXPECT_TRUE(a && b);
    // EXPECT_TRUE doesn't end the function, so a missing temporary has to be kept away from the
    // dereference.
    if (a && b) {
      EXPECT_EQ(a->width(), b->width());
    }
    pass().OnCameraCleanup(&cmd);
    EXPECT_FALSE(Engine::RenderPipeline::Temporary(FogPass::CustomRenderPass::TempRtAId)) << "freed at clean-up";
    EXPECT_EQ(pass().passMode, FogPass::PassMode::None);
    Engine::RenderPipeline::ReleaseCommandList(cmd);
    // A missing temporary yields 0 x 0, which matches no expected size in the table, so the
    // caller's comparison fails as well.
    return a ? std::pair{a->width(), a->height()} : std::pair{0, 0};
  }

  // A camera named `name` whose own image is 8 x 8, seeing the default layer.
  Engine::Ref<Engine::Camera> SideCamera(const std::string& name) {
    auto obj = Engine::GameObject::Create(name);
    auto cam = obj->AddComponent<Engine::Camera>();
    // With no clearing, texels a test paints into the camera's image beforehand are still there
    // when the pass reads them.
    obj->AddComponent<Engine::CameraRenderData>()->clearFlags = Engine::CameraClearFlags::Nothing;
    return cam;
  }

  std::shared_ptr<FogPass> feature;
};

// Setup's return value says whether the pass runs for a camera; passMode says which work it does.
// Binding the mask to the fog material is a side effect of the first successful lookup.
TEST_F(FogPassTest, ChoosesItsModeByCamera) {
  EXPECT_EQ(pass().renderPassEvent, Engine::RenderPassEvent::AfterRenderingTransparents);
  EXPECT_TRUE(pass().Setup(camera.Get()));
  EXPECT_EQ(pass().passMode, FogPass::PassMode::TestCameraMask);
  EXPECT_EQ(params->fog_mat->GetTexture("_fogMask"), params->fog_mask) << "bound when first found";

  // All three come from the same helper and differ only in name, so the name alone accounts for
  // the different answers below.
  auto city = SideCamera("CityCamera"), stage = SideCamera("Stage Camera"), other = SideCamera("Other");
  EXPECT_FALSE(pass().Setup(city.Get())) << "no city blur unless asked";
  EXPECT_EQ(pass().passMode, FogPass::PassMode::None);
  GenFogMask::UrpBlurCity = true;
  EXPECT_TRUE(pass().Setup(city.Get()));
  EXPECT_TRUE(pass().Setup(stage.Get()));
  // This is the mode left by the stage camera, the last one set up; each Setup overwrites the one
  // before.
  EXPECT_EQ(pass().passMode, FogPass::PassMode::CityBlur);
  EXPECT_FALSE(pass().Setup(other.Get()));
  EXPECT_FALSE(pass().Setup(nullptr));

  params->blur_mat = nullptr;
  EXPECT_FALSE(pass().Setup(camera.Get()));
  EXPECT_FALSE(pass().Setup(city.Get()));
  // The blur material is put back before the mask is taken away, so the last refusal can only come
  // from the missing mask.
  params->blur_mat = std::make_shared<Engine::Material>("Hidden/BoxBlur");
  params->fog_mask = nullptr;
  EXPECT_FALSE(pass().Setup(camera.Get()));
}

// The pass keeps the parameters it found in fog_params. Destroying their object must make that
// reference count as gone, and the next call must look the camera up by kMaskCameraName instead of
// returning the old one.
TEST_F(FogPassTest, FindsItsParametersAgainAfterTheyGo) {
  EXPECT_TRUE(pass().EnsureFogParams());
  Engine::Object::DestroyImmediate(cameraObject);
  EXPECT_FALSE(pass().EnsureFogParams());
  auto again = Engine::GameObject::Create(GenFogMask::kMaskCameraName);
  again->AddComponent<Engine::Camera>();
  auto p = again->AddComponent<FogCameraParams>();
  p->fog_mat = std::make_shared<Engine::Material>("Halvorn/Fog");
  EXPECT_TRUE(pass().EnsureFogParams());
  EXPECT_EQ(pass().fog_params.Get(), p.Get());
  EXPECT_FALSE(p->fog_mat->GetTexture("_fogMask")) << "no mask yet when first found: stays unbound";
}

TEST_F(FogPassTest, TemporariesShrinkByMode) {
  auto city = SideCamera("CityCamera");
  GenFogMask::UrpBlurCity = true;
  // Each side is shifted right by downSample and kept at 1 or more: 1080 >> 3 is 135 and 1920 >> 3
  // is 240, while 1 >> 1 would be 0 and becomes 1. A shift of 33 counts modulo 32, so it acts as 1
  // and 8 becomes 4.
  struct Case {
    Engine::Camera* cam;
    int downSample, w, h, ew, eh;
  } cases[] = {{camera.Get(), 1, 1080, 1920, 540, 960}, {city.Get(), 1, 1080, 1920, 540, 960},
               {camera.Get(), 3, 1080, 1920, 135, 240}, {camera.Get(), 1, 3, 1, 1, 1},
               {city.Get(), 1, 3, 1, 1, 1},          {camera.Get(), 33, 8, 8, 4, 4}};
  for (const Case& c : cases) {
    params->downSample = c.downSample;
    EXPECT_EQ(TempSize(c.cam, c.w, c.h), std::pair(c.ew, c.eh)) << c.w << "x" << c.h << " shift " << c.downSample;
  }
}

// One lit texel of the mask camera's image, blurred at full size by one iteration of radius 1:
// each box spreads it over 3 x 3, the two together over 5 x 5 with weights (1 2 3 2 1)/9 a side.
TEST_F(FogPassTest, MaskBlurSpreadsAsTheSettingsSay) {
  // At full size no scaling mixes texels, so the box weights can be checked exactly.
  params->downSample = 0;
  params->blur_radius = 1.f;
  auto data = cameraObject->GetComponent<Engine::CameraRenderData>();
  data->clearFlags = Engine::CameraClearFlags::Nothing;
  // The spread of two texels each way covers x 1 to 5 and y 2 to 6, inside the 8 x 8 image, so
  // edge handling plays no part in the result.
  data->ColorTarget()->SetPixel(3, 4, Color::red);
  Engine::RenderPipeline::Render(*camera);

  EXPECT_EQ(params->blur_mat->GetFloat("_BlurRadius"), 1.f);
  const auto& mask = *params->fog_mask;
  const float w1[] = {1 / 9.f, 2 / 9.f, 3 / 9.f, 2 / 9.f, 1 / 9.f};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int dx = x - 3, dy = y - 4;
      // The range test comes first and keeps both indices within 0 to 4. The centre expects 3/9 *
      // 3/9 = 1/9, a corner of the 5 x 5 block 1/81, about 3 steps of 255; the tolerance of 1.5
      // steps allows for rounding in between.
      const float expected = std::abs(dx) <= 2 && std::abs(dy) <= 2 ? w1[dx + 2] * w1[dy + 2] : 0.f;
      EXPECT_NEAR(mask.GetPixel(x, y).r, expected, 1.5f / 255.f) << x << "," << y;
    }
  EXPECT_EQ(params->target_mask->GetPixel(3, 4).r, 1.f) << "the unblurred copy";
}

// With no iterations only the scaling down and up touches the image, which separates its effect
// from the blur's.
TEST_F(FogPassTest, NoIterationsOnlyCopiesAndHalfSizeScales) {
  params->blur_iteration = 0;
  params->downSample = 1;
  auto data = cameraObject->GetComponent<Engine::CameraRenderData>();
  data->clearFlags = Engine::CameraClearFlags::Nothing;
  auto image = data->ColorTarget();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image->SetPixel(x, y, x < 4 ? Color::red : Color::black);
  Engine::RenderPipeline::Render(*camera);
  // Down to 4 x 4 and back up: the left half stays red, the right half black, the seam mixed.
  EXPECT_EQ(params->fog_mask->GetPixel(0, 0).r, 1.f);
  EXPECT_EQ(params->fog_mask->GetPixel(7, 7).r, 0.f);
  // Column 4 is the first one right of the seam. Nearest sampling would leave it at exactly 0, so
  // a value strictly between the two shows filtered scaling.
  EXPECT_GT(params->fog_mask->GetPixel(4, 2).r, 0.f);
  EXPECT_LT(params->fog_mask->GetPixel(4, 2).r, 1.f);
  // Without target_mask the pass must skip that copy and still fill the fog mask. The image is now
  // red all over, so (7, 7), which was 0 after the first render, proves the mask was written
  // again.
  params->target_mask = nullptr;
  image->Clear(Color::red);
  Engine::RenderPipeline::Render(*camera);
  EXPECT_EQ(params->fog_mask->GetPixel(7, 7).r, 1.f) << "straight from the camera image";
}

TEST_F(FogPassTest, CityCamerasBlurInPlaceOnlyWhenAsked) {
  auto city = SideCamera("CityCamera");
  auto image = city->gameObject()->GetComponent<Engine::CameraRenderData>()->ColorTarget();
  auto paint = [&] {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) image->SetPixel(x, y, x < 4 ? Color::white : Color::black);
  };
  // The first render runs with the flag off and must leave the hard edge between columns 3 and 4
  // untouched; the second starts from that same image.
  paint();
  Engine::RenderPipeline::Render(*city);
  EXPECT_EQ(image->GetPixel(3, 3).r, 1.f);
  EXPECT_EQ(image->GetPixel(4, 3).r, 0.f);

  GenFogMask::UrpBlurCity = true;
  Engine::RenderPipeline::Render(*city);
  // The city blur uses its own constant radius and not the blur_radius in params.
  EXPECT_EQ(params->blur_mat->GetFloat("_BlurRadius"), FogPass::CustomRenderPass::kCityBlurRadius);
  const float left = image->GetPixel(3, 3).r, right = image->GetPixel(4, 3).r;
  EXPECT_LT(left, 1.f);
  EXPECT_GT(right, 0.f);
  // Blurring a step from 1 to 0 takes from one side what it gives to the other, so the two texels
  // beside the edge still add up to 1, give or take a rounding step each.
  EXPECT_NEAR(left + right, 1.f, 2.f / 255.f) << "symmetric about the edge";
  EXPECT_GT(image->GetPixel(0, 3).r, image->GetPixel(3, 3).r);
  EXPECT_FALSE(Engine::RenderPipeline::Temporary(FogPass::CustomRenderPass::TempRtAId));
}

// Follows a fade through the whole chain: helper, mask camera, pass, fog mask. The first frame
// gives 0.25 and three more reach 1; two frames later the mask camera has switched itself off.
TEST_F(FogPassTest, FadingQuadReachesTheFogMask) {
  WarFogHelper helper(mask, {4.f, 0.f, -4.f}, 1.f);
  helper.GenFog(0.f, 0.f, 8.f, 8.f, false);
  Frame();
  const float quarter = params->fog_mask->GetPixel(4, 4).r;
  EXPECT_NEAR(quarter, 0.25f, 2.f / 255.f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NEAR(params->fog_mask->GetPixel(4, 4).r, 1.f, 1e-6f);
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_FALSE(camera->enabled());
  // A black texel serves as a marker: if the pass still ran, the next frame would overwrite it.
  params->fog_mask->SetPixel(4, 4, Color::black);
  Frame();
  EXPECT_EQ(params->fog_mask->GetPixel(4, 4).r, 0.f) << "the mask changes only while the mask camera runs";
  // Seven frames have run by now, so a list created per frame would exceed the limit.
  const int lists = Engine::RenderPipeline::commandListsCreated();
  EXPECT_LE(lists, 2) << "command lists come from the pool";
}

}  // namespace
}  // namespace Halvorn::City
