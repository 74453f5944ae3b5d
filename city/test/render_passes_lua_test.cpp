// The Lua surface of the extra render passes: features added by name once, the distortion's
// switch and statics, global shader values, and the components by name.
#include <gtest/gtest.h>

#include <string>

#include "city/camera/CameraLua.h"
#include "city/CityLua.h"
#include "city/passes/ComputeHieghtOffset.h"
#include "city/passes/PostDisort.h"
#include "city/passes/PostDisortParams.h"
#include "platform/engine/FrameDriver.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ShaderGlobals.h"

namespace {

// Runs Lua chunks against the engine and city bindings and checks from C++ what they return. The
// bindings are registered once for the suite, while each test starts with a reset frame driver and
// no features, and runs one chunk in its own state. Features, shader globals and the distortion
// statics outlive a test, so teardown puts them back.
class RenderPassesLuaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    Halvorn::RegisterCityLua();
    Halvorn::RegisterCameraLua();
  }
  void SetUp() override {
    Engine::FrameDriver::Reset();
    Engine::RenderPipeline::ClearFeatures();
  }
  // The statics are written last, so nothing the resets before them do can leave a count or camera
  // behind for the next test.
  void TearDown() override {
    Engine::RenderPipeline::ClearFeatures();
    Engine::FrameDriver::Reset();
    Engine::ShaderGlobals::Clear();
    PostDisort::rendering = false;
    PostDisortParams::dis_ref = 0;
    PostDisortParams::dis_cam = nullptr;
  }
  // Built anew with the fixture for each test, after the suite's registration, and destroyed only
  // after TearDown.
  Lua::State lua;
};

// Lua tables count from 1 and the results from 0, so added[1] arrives as r[0] and removed[1] as
// r[8].
TEST_F(RenderPassesLuaTest, FeaturesByNameOnceAndTheDistortionSwitch) {
  auto r = lua.DoString(R"lua(
    local P = Engine.RenderPipeline
    local added = { P.AddFeature("PostDisort"), P.AddFeature("PostDisort"), P.AddFeature("FX_Disort"),
                    P.AddFeature("StageCameraClearDepthFeature"), P.AddFeature("NoSuchFeature") }
    PostDisort.Play()
    local playing = PostDisort.rendering
    PostDisort.Stop()
    local blast = PostDisort.blast_pos
    local removed = { P.RemoveFeature("FX_Disort"), P.RemoveFeature("FX_Disort") }
    return added[1], added[2], added[3], added[4], added[5], playing, PostDisort.rendering, blast.x, removed[1], removed[2]
  )lua");
  EXPECT_TRUE(r[0].As<bool>());
  // Adding a name that is already present still reports true; the size check at the end shows that
  // no second copy went in.
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_FALSE(r[4].As<bool>()) << "an unknown name";
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_FALSE(r[6].As<bool>());
  EXPECT_EQ(r[7].As<float>(), 0.f);
  EXPECT_TRUE(r[8].As<bool>());
  EXPECT_FALSE(r[9].As<bool>()) << "already gone";
  // Three distinct features went in and FX_Disort came out: 3 - 1 = 2.
  EXPECT_EQ(Engine::RenderPipeline::Features().size(), 2u) << "PostDisort once, and the depth clear";
}

// Camera_Dis must exist before PostDisortParams is added, because a user enabled without it is not
// counted. Its camera is switched off first, so finding it on proves the component did it.
TEST_F(RenderPassesLuaTest, GlobalsAndComponentsByName) {
  auto r = lua.DoString(R"lua(
    Engine.Shader.SetGlobalFloat("_Strength", 2.5)
    local dis = Engine.GameObject.New("Camera_Dis")
    local cam = dis:AddComponent("Engine.Camera")
    cam.enabled = false
    local user = Engine.GameObject.New("User"):AddComponent("PostDisortParams")
    local count, on = PostDisortParams.dis_ref, cam.enabled
    local go = Engine.GameObject.New("Lamp")
    go:AddComponent("Halvorn.City.IgnoreNight")
    local shadow = Engine.GameObject.New("Shadow"):AddComponent("Engine.Camera")
    local hero = Engine.GameObject.New("Hero")
    hero:AddComponent("SkinnedMeshRenderer")
    local offset = hero:AddComponent("ComputeHieghtOffset")
    offset.depth_camera = shadow
    return Engine.Shader.GetGlobalFloat("_Strength"), count, on, go:GetComponent("Halvorn.City.IgnoreNight") ~= nil,
           Engine.GameObject.New("Day"):GetComponent("Halvorn.City.IgnoreNight") == nil, PostDisortParams.dis_cam == dis,
           offset.depth_camera == shadow
  )lua");
  EXPECT_EQ(r[0].As<float>(), 2.5f);
  // Read again from C++ to show that Lua wrote the same global; 2.5 is exact in binary, so
  // equality is fine.
  EXPECT_EQ(Engine::ShaderGlobals::GetGlobalFloat("_Strength"), 2.5f);
  EXPECT_EQ(r[1].As<int>(), 1);
  EXPECT_TRUE(r[2].As<bool>()) << "the distortion camera switched on";
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_TRUE(r[4].As<bool>());
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_TRUE(r[6].As<bool>());
}

}  // namespace
