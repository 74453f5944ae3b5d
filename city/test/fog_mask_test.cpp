// The fog-of-war mask: tile decoding and world quads, the mask meshes and their triangles, the
// request bookkeeping, the one-second fade as rendered by the mask camera, and the projection
// kept from the area-limit event.
#include <gtest/gtest.h>

#include <stdexcept>

#include "city/camera/CameraAreaLimit.h"
#include "city/test/FogFixture.h"
#include "city/camera/CameraLua.h"
#include "city/CityLua.h"
#include "city/masks/FogCameraParams.h"
#include "city/masks/GenFogMask.h"
#include "city/masks/WarFogHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderPipeline.h"

namespace Halvorn::City {
namespace {

using FogMaskTest = FogFixture;

using Engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(WarFogHelperTest, DecodesTileIndexes) {
  // The last three digits are y and the three before them x. Adding 1000000 makes y negative and
  // adding 10000000 makes x negative, so 10005007 reads as x = -5, y = 7, and 11999999 carries
  // both signs.
  struct Case {
    int32_t index;
    float x, y;
  } cases[] = {{2003, 2, 3}, {1002003, 2, -3}, {10005007, -5, 7}, {11999999, -999, -999}, {0, 0, 0}, {999000, 999, 0}};
  for (const Case& c : cases) {
    Engine::Vector2 p = WarFogHelper::Index2Pos(c.index);
    EXPECT_EQ(p.x, c.x) << c.index;
    EXPECT_EQ(p.y, c.y) << c.index;
  }
}

TEST(WarFogHelperTest, CellsAndRectanglesBecomeWorldQuads) {
  // Tile axes are swapped in the world: world x is the origin's x minus tile y times the cell
  // size, and world z is the origin's z plus tile x times the size. Tile (1, 2) therefore starts
  // at 10 - 2 * 2 = 6 and 20 + 1 * 2 = 22.
  WarFogHelper helper({}, {10.f, 0.f, 20.f}, 2.f);
  GenFogMask::Quad cell = helper.Index2Rect(1002);
  ASSERT_EQ(cell.size(), 4u);
  ExpectNear(cell[0], {6.f, 0.f, 22.f});
  // Corner 1 is one step along tile x, corner 2 one step along tile y, and corner 3 both. The
  // triangle code depends on this order.
  ExpectNear(cell[1], {6.f, 0.f, 24.f});
  ExpectNear(cell[2], {4.f, 0.f, 22.f});
  ExpectNear(cell[3], {4.f, 0.f, 24.f});
  ExpectNear(helper.Index2Position(1002), {6.f, 0.f, 22.f});
  auto points = helper.Indexes2Positions({1002, 0});
  ASSERT_EQ(points.size(), 2u);
  ExpectNear(points[1], {10.f, 0.f, 20.f});
  // The arguments are x, y, width and height in tiles, so the far corner is (1 + 3, 2 + 0.5) = (4,
  // 2.5).
  GenFogMask::Quad rect = helper.ConvertRect(1.f, 2.f, 3.f, 0.5f);
  ExpectNear(rect[1], helper.ConvertPos(4.f, 2.f));
  ExpectNear(rect[3], helper.ConvertPos({4.f, 2.5f}));
  EXPECT_FLOAT_EQ(GenFogMask::ComputeQuadSize(rect), 3.f * 2.f * 0.5f * 2.f);
  EXPECT_THROW(helper.GenFog({1002}, false), std::invalid_argument) << "no mask to hand the quads to";
}

TEST_F(FogMaskTest, FindsTheMaskCameraAndCreatesTheMaskTextures) {
  EXPECT_EQ(mask->render_camera.Get(), camera.Get());
  ASSERT_TRUE(params->fog_mask && params->target_mask);
  EXPECT_EQ(params->fog_mask->width(), 8);
  EXPECT_EQ(params->target_mask->height(), 8);
  EXPECT_EQ(params->des.Get(), camera.Get());
  // The test holds its own share of the texture, so it can still be asked about its state after
  // the component is gone. Destroy takes effect during the next frame, hence the call to Frame.
  auto fogMask = params->fog_mask;
  Engine::Object::Destroy(cameraObject);
  Frame();
  EXPECT_FALSE(fogMask->IsCreated()) << "released with its component";
}

TEST_F(FogMaskTest, QuadFadesIntoTheMaskOverOneSecond) {
  // With this origin and a cell size of 1, tile y from 0 to 4 becomes world x from 4 down to 0,
  // and tile x from 0 to 8 becomes world z from -4 to 4.
  WarFogHelper helper(mask, {4.f, 0.f, -4.f}, 1.f);
  helper.GenFog(0.f, 0.f, 8.f, 4.f, false);  // world x in [0, 4]: the right half of the image
  EXPECT_TRUE(camera->enabled());
  // The count goes up when the request is made and comes down when its fade ends; the camera has
  // to keep rendering while it is above zero.
  EXPECT_EQ(mask->quad_ref, 1);
  ASSERT_EQ(mask->maskObjList.size(), 1u);
  EXPECT_EQ(mask->maskObjList[0]->layer, kMaskLayer);
  EXPECT_EQ(mask->maskObjList[0]->transform()->parent(), maskObject->transform());

  const float expected[] = {0.25f, 0.5f, 0.75f};
  // Each frame moves the fade on by a quarter, so the fourth one completes the second. The
  // tolerance of 1/255 allows for rounding to one step of an 8-bit colour channel.
  for (float e : expected) {
    Frame();
    EXPECT_NEAR(Red(6, 3), e, 1.f / 255.f) << "fading";
    EXPECT_EQ(Red(1, 3), 0.f) << "outside the quad";
    EXPECT_TRUE(camera->enabled());
  }
  Frame();  // one second: full red, the last fade ends
  EXPECT_NEAR(Red(6, 3), 1.f, 1e-6f);
  EXPECT_EQ(mask->quad_ref, 0);
  // The camera stays on a little after the count reaches zero, so the fully revealed quad is still
  // rendered into the mask.
  EXPECT_TRUE(camera->enabled());
  Frame();
  EXPECT_TRUE(camera->enabled());
  Frame();
  EXPECT_FALSE(camera->enabled()) << "off two frames after the last fade";
}

TEST_F(FogMaskTest, MeshTrianglesFollowTheCornerFarthestFromTheLast) {
  GenFogMask::Quad square = Square(2.f);
  GenFogMask::Quad swapped = {square[1], square[0], square[2], square[3]};  // q[1] opposite q[3]
  mask->GenFogMaskFunc({square, swapped}, true);
  // The corner farthest from the last one lies opposite it, and the other two form the shared
  // diagonal. In the square that corner is 0, giving 0 1 2 and 1 2 3. In the swapped quad it is 1,
  // so the diagonal runs from 0 to 2 and, offset by four vertices, gives 4 5 6 and 4 6 7.
  EXPECT_EQ(mask->all_indexs, (std::vector<int32_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(mask->tri_index, 8);
  // The size of a request is the sum of its quads, here 4 + 4.
  EXPECT_FLOAT_EQ(mask->pre_size, 8.f);
  auto* filter = mask->maskObjList[0]->GetComponent<Engine::MeshFilter>();
  ASSERT_TRUE(filter->mesh);
  EXPECT_EQ(filter->mesh->vertices.size(), 8u);
  EXPECT_EQ(filter->mesh->triangles.size(), 12u);
  auto* renderer = mask->maskObjList[0]->GetComponent<Engine::MeshRenderer>();
  // Each mask object fades its own colour, so writing to the shared material would change the
  // other objects as well.
  EXPECT_NE(renderer->sharedMaterial, params->gen_fog_mat) << "its own copy";
}

TEST_F(FogMaskTest, SmallerRequestRemovesEarlierMaskObjects) {
  // An empty request returns without adding an object, starting a fade or turning the camera on.
  mask->GenFogMaskFunc({}, false);
  EXPECT_TRUE(mask->maskObjList.empty());
  EXPECT_EQ(mask->pre_size, 0.f);
  EXPECT_FALSE(camera->enabled()) << "no routine started";

  GenFogMask::Quad small = Square(2.f), tiny = Square(1.f);
  mask->GenFogMaskFunc({small, small}, false);  // 8
  // An equal size does not count as smaller, so the earlier object stays and both are listed.
  mask->GenFogMaskFunc({small, small}, false);  // 8 again: kept
  ASSERT_EQ(mask->maskObjList.size(), 2u);
  auto first = mask->maskObjList[0], second = mask->maskObjList[1];
  // The side is the square root of 7.9, so the area is just under the 8 on record, enough to drop
  // both earlier objects.
  GenFogMask::Quad almost = Square(std::sqrt(7.9f));
  mask->GenFogMaskFunc({almost}, false);
  ASSERT_EQ(mask->maskObjList.size(), 1u);
  EXPECT_NEAR(mask->pre_size, 7.9f, 1e-4f);
  // The list shrinks at once but the objects are destroyed during the frame, so their references
  // turn false only now.
  Frame();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(mask->maskObjList[0]);
  // Removing an object does not end its fade early: all three are still counted a quarter of a
  // second in.
  EXPECT_EQ(mask->quad_ref, 3);
  (void)tiny;
}

TEST_F(FogMaskTest, InvalidRequestsFailAndChangeNothing) {
  mask->GenFogMaskFunc({Square(2.f)}, false);
  GenFogMask::Quad three = Square(2.f);
  three.pop_back();
  // The bad quad comes second, so checking quads while building would already have acted on the
  // first. A total below 4 would also have dropped the earlier object and lowered pre_size, and
  // neither may happen.
  EXPECT_THROW(mask->GenFogMaskFunc({Square(1.f), three}, false), std::invalid_argument);
  EXPECT_EQ(mask->maskObjList.size(), 1u);
  EXPECT_FLOAT_EQ(mask->pre_size, 4.f);
  EXPECT_EQ(mask->quad_ref, 1);

  // Without its camera the mask cannot render, so even a well-formed request is refused and the
  // list stays as it was.
  Engine::Object::DestroyImmediate(cameraObject);
  EXPECT_THROW(mask->GenFogMaskFunc({Square(1.f)}, false), std::invalid_argument);
  EXPECT_EQ(mask->maskObjList.size(), 1u);
}

TEST_F(FogMaskTest, DisablingStopsFadesResetsTheCountAndTheCamera) {
  mask->GenFogMaskFunc({Square(2.f)}, false);
  mask->GenFogMaskFunc({Square(2.f)}, false);
  Frame();
  mask->SetEnabled(false);
  // Two fades were running. If they outlived the disabling, they would later lower a count that is
  // already zero.
  EXPECT_EQ(mask->quad_ref, 0);
  EXPECT_FALSE(camera->enabled());
  mask->SetEnabled(true);
  mask->GenFogMaskFunc({Square(2.f)}, false);
  // Four frames finish the fade and two more let the camera switch off.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(mask->quad_ref, 0);
  EXPECT_FALSE(camera->enabled()) << "a fresh fade ends the count at zero";
}

TEST_F(FogMaskTest, DisablingEndsEachFadeAtItsEndValue) {
  WarFogHelper helper(mask, {4.f, 0.f, -4.f}, 1.f);
  helper.GenFog(0.f, 0.f, 8.f, 4.f, false);
  Frame();
  ASSERT_NEAR(Red(6, 3), 0.25f, 1.f / 255.f);
  // Disabling stops the routine a quarter of the way through, and enabling does not resume it, so
  // the colour has to be set to its end value at that point.
  mask->SetEnabled(false);
  mask->SetEnabled(true);
  for (int i = 0; i < 8; ++i) Frame();  // two seconds on
  auto* renderer = mask->maskObjList[0]->GetComponent<Engine::MeshRenderer>();
  EXPECT_EQ(renderer->sharedMaterial->GetColor("_Color").r, 1.f) << "no quad stays part-revealed";
  // The same area again is not smaller, so the first object stays in place under the new one.
  helper.GenFog(0.f, 0.f, 8.f, 4.f, false);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NEAR(Red(6, 3), 1.f, 1e-6f);
}

TEST_F(FogMaskTest, ARectangleFarBeyondTheViewRevealsAllOfIt) {
  WarFogHelper helper(mask, {4.f, 0.f, -4.f}, 1.f);
  // The area, about 4e60, is beyond the range of a float, and the origin's offset is lost next to
  // corners of this size. The quad must still be drawn over the whole image.
  helper.GenFog(-1e30f, -1e30f, 2e30f, 2e30f, false);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NEAR(Red(0, 0), 1.f, 1e-6f);
  EXPECT_NEAR(Red(6, 3), 1.f, 1e-6f);
}

TEST_F(FogMaskTest, FogLevelGoesToTheFogPlane) {
  auto plane = Engine::GameObject::Create(GenFogMask::kFogPlaneName);
  auto renderer = plane->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Halvorn/Fog");
  // A start value of 0.5 is neither of the two levels written later, 1 for true and 0 for false,
  // so a missing write would be noticed.
  renderer->sharedMaterial->SetFloat("_fogColor", 0.5f);
  mask->GenFogMaskFunc({Square(1.f)}, true);
  EXPECT_EQ(renderer->sharedMaterial->GetFloat("_fogColor"), 0.5f) << "a frame later";
  Frame();
  EXPECT_EQ(renderer->sharedMaterial->GetFloat("_fogColor"), 1.f);
  mask->GenFogMaskFunc({Square(1.f)}, false);
  Frame();
  EXPECT_EQ(renderer->sharedMaterial->GetFloat("_fogColor"), 0.f);
}

TEST_F(FogMaskTest, ProjectionFollowsTheAreaLimitEvent) {
  auto cityObject = Engine::GameObject::Create("CityCamera");
  auto city = cityObject->AddComponent<Engine::Camera>();
  cityObject->transform()->SetPosition({1.f, 20.f, 2.f});
  auto limit = cityObject->AddComponent<CameraAreaLimit>();
  auto plane = Engine::GameObject::Create("FogPlaneObject");
  plane->transform()->SetPosition({0.f, 1.f, 0.f});

  auto paramsObject = Engine::GameObject::Create("Params");
  auto p = paramsObject->AddComponent<FogCameraParams>();
  p->target = city;
  p->fog_tran = plane->transform();
  p->event_camera = city;
  p->fog_mat = std::make_shared<Engine::Material>("Halvorn/Fog");
  // A scale of 2 serves as a marker in the material, so the check after two frames can tell that
  // nothing has overwritten it.
  Engine::Matrix4x4 scene = Engine::Matrix4x4::Scale({2.f, 2.f, 2.f});
  p->fog_mat->SetMatrix("cammvp", scene);
  // A disabled component can still have its event invoked by hand, which is what the test does
  // below.
  limit->SetEnabled(false);
  Frame();  // starts, subscribes
  Frame();
  EXPECT_EQ(p->fog_mat->GetMatrix("cammvp").m[0][0], scene.m[0][0]) << "unchanged until the event";

  limit->onCameraLimited.Invoke(Vector3::zero);
  // The product is read from right to left: a point on the plane is moved to its world place, then
  // into the camera's view, then projected.
  Engine::Matrix4x4 expected = city->projectionMatrix() * city->worldToCameraMatrix() *
                               Engine::Matrix4x4::Translate({0.f, 1.f, 0.f});
  Engine::Matrix4x4 got = p->fog_mat->GetMatrix("cammvp");
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], expected.m[i][j], 1e-4f) << i << "," << j;

  const int handlers = limit->onCameraLimited.count();
  Engine::Object::DestroyImmediate(paramsObject);
  // The count is compared with the one taken just before, so other listeners on the event do not
  // matter. The Invoke that follows would reach a destroyed component if the handler had stayed.
  EXPECT_EQ(limit->onCameraLimited.count(), handlers - 1) << "the handler leaves with its component";
  limit->onCameraLimited.Invoke(Vector3::zero);
}

TEST_F(FogMaskTest, LuaDrivesTheHelperAndTheMask) {
  // The Lua bindings are registered before the state is built, so that the state can offer them to
  // the script.
  Lua::RegisterEngineLua();
  RegisterCityLua();
  RegisterCameraLua();
  Lua::State lua;
  lua.Global("mask", mask.Get());
  auto r = lua.DoString(R"lua(
    local H = Halvorn.City.WarFogHelper
    local helper = H.New(mask, Engine.Vector3.New(4, 0, -4), 1)
    local p = H.Index2Pos(10005007)
    helper:GenFog({2003, 1002003}, false)
    helper:GenFog(0, 0, 1, 1, true)
    local M = Halvorn.City.GenFogMask
    M.UrpBlurCity = true
    M.fade_ref = 5
    local quad = helper:Index2Rect(2003)
    return p.x, p.y, #quad, helper:ConvertPos(1, 2).z, M.ComputeQuadSize(helper:ConvertRect(0, 0, 2, 3)),
           mask.quad_ref, H.X_SIN, M.UrpBlurCity, M.fade_ref, mask.render_camera ~= nil
  )lua");
  EXPECT_EQ(r[0].As<float>(), -5.f);
  EXPECT_EQ(r[1].As<float>(), 7.f);
  EXPECT_EQ(r[2].As<int>(), 4);
  // The origin's z of -4 plus tile x = 1.
  EXPECT_FLOAT_EQ(r[3].As<float>(), -3.f);
  EXPECT_FLOAT_EQ(r[4].As<float>(), 6.f);
  // The first call passes two tiles but counts as one request, and no frame has run to end either
  // fade. The second request, area 1 against 2, replaces the first object without lowering the
  // count.
  EXPECT_EQ(r[5].As<int>(), 2);
  EXPECT_EQ(r[6].As<int>(), WarFogHelper::X_SIN);
  EXPECT_TRUE(r[7].As<bool>());
  // Reading the static from C++ shows that the script's assignment reached the class itself and
  // not just a Lua table.
  EXPECT_EQ(GenFogMask::fade_ref, 5);
  EXPECT_TRUE(r[9].As<bool>());
  // Both statics were changed by the script and would carry over into later tests.
  GenFogMask::UrpBlurCity = false;
  GenFogMask::fade_ref = 0;
}

}  // namespace
}  // namespace Halvorn::City
