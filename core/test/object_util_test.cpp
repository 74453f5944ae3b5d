// ObjectUtil: object switches and placement, the main camera and its glide, sprites, templates,
// and the same from Lua.
#include <gtest/gtest.h>

#include "app/test/AppFixture.h"
#include "core/ObjectUtil.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Time.h"
#include "platform/lua/Error.h"

namespace Halvorn::AppTest {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Adds the Lua registration of ObjectUtil to the application fixture. vec3 is static and keeps the
// last glide target, so it is zeroed before each test to stop one test's target from reaching the
// next.
class ObjectUtilTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterObjectUtilLua();
    ObjectUtil::vec3 = Vector3::zero;
  }
  // The tag makes this the main camera, without which the ObjectUtil camera calls throw. It is set
  // before the component is added.
  Engine::Camera* MakeCamera(Vector3 at) {
    auto go = GameObject::Create("Main Camera");
    go->tag = Engine::Camera::MainCameraTag;
    go->transform()->SetPosition(at);
    return go->AddComponent<Engine::Camera>().Get();
  }
  std::vector<Lua::Value> Run(const std::string& code) { return LuaModule::Instance()._luaEnv->DoString(code); }
};

// Compares component by component with a small tolerance, since positions and angles that pass
// through parent transforms and rotations pick up float rounding.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ObjectUtilTest, SwitchesAndPlacement) {
  GameObject* parent = GameObject::Create("p").Get();
  GameObject* child = GameObject::Create("c").Get();
  child->transform()->SetParent(parent->transform());
  parent->transform()->SetPosition({10, 0, 0});
  // The three numbers are a local position: with the parent at x 10, local x 1 gives world x 11.
  ObjectUtil::SetObjectTransform(child, 1, 2, 3);
  ExpectNear(child->transform()->position(), {11, 2, 3});
  ObjectUtil::SetScale(child, 2, 3, 4);
  ExpectNear(child->transform()->localScale(), {2, 3, 4});
  ObjectUtil::SetObjectRotation(child->transform(), 0, 90, 0);
  ExpectNear(child->transform()->eulerAngles(), {0, 90, 0});
  EXPECT_EQ(ObjectUtil::GetTransform(child), child->transform());
  // Only the parent is switched off. The child's own switch stays on, which is why activeSelf and
  // GetObjectActive disagree here.
  ObjectUtil::SetActive(parent, false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(ObjectUtil::GetObjectActive(child)) << "active through all its parents";
  ObjectUtil::SetActive(parent, true);
  EXPECT_TRUE(ObjectUtil::GetObjectActive(child));
  // The logged position is the world one, with two decimals: x is 11.00, not the local 1.
  ObjectUtil::LogPos(child);
  EXPECT_TRUE(log.Contains("(11.00, 2.00, 3.00)"));
  // A null object raises invalid_argument, while a missing camera or component raises
  // runtime_error, so callers can tell the two apart.
  EXPECT_THROW(ObjectUtil::SetActive(nullptr, true), std::invalid_argument);
  EXPECT_THROW(ObjectUtil::GetObjectActive(nullptr), std::invalid_argument);
  EXPECT_THROW(ObjectUtil::SetObjectRotation(nullptr, 0, 0, 0), std::invalid_argument);
}

TEST_F(ObjectUtilTest, CameraOperationsNeedAMainCamera) {
  // These calls must come before MakeCamera, as they check the state with no main camera in the
  // scene.
  EXPECT_THROW(ObjectUtil::SetCameraPos(1, 2, 3), std::runtime_error);
  EXPECT_THROW(ObjectUtil::GetCameraTran(), std::runtime_error);
  EXPECT_THROW(ObjectUtil::LerpCameraPos(1, 2), std::runtime_error);
  Engine::Camera* cam = MakeCamera({0, 5, 0});
  ObjectUtil::SetCameraPos(1, 2, 3);
  EXPECT_TRUE(log.Contains("Main Camera (Camera)"));
  ExpectNear(ObjectUtil::GetCameraTran()->position(), {1, 2, 3});
  EXPECT_EQ(ObjectUtil::GetCameraTran(), cam->transform());
}

TEST_F(ObjectUtilTest, CameraGlideKeepsItsHeightAndNeverOvershoots) {
  MakeCamera({0, 5, 0});
  Frames(1, 0.05);  // deltaTime 0.05: a quarter of the way
  // The arguments are x and z; the height 5 comes from the camera itself. The step is deltaTime
  // times 5, here 0.25, so the move from (0, 5, 0) towards (8, 5, -4) ends at (2, 5, -1).
  ObjectUtil::LerpCameraPos(8, -4);
  ExpectNear(ObjectUtil::vec3, {8, 5, -4});
  ExpectNear(ObjectUtil::GetCameraTran()->position(), {2, 5, -1});
  // The factor 1.5 is held at 1; unclamped, the camera would pass the target.
  Frames(1, 0.3);  // 0.3 x 5 is past 1: straight to the target
  ObjectUtil::LerpCameraPos(8, -4);
  ExpectNear(ObjectUtil::GetCameraTran()->position(), {8, 5, -4});
  // With the time scale at 0 the frame's deltaTime is 0 however long it lasts, so the factor is 0
  // and the camera stays where it is.
  Engine::Time::timeScale = 0.f;
  Frames(1, 0.05);
  ObjectUtil::LerpCameraPos(0, 0);
  ExpectNear(ObjectUtil::GetCameraTran()->position(), {8, 5, -4});  // no scaled time, no glide
}

TEST_F(ObjectUtilTest, SetTextureNeedsASpriteRenderer) {
  GameObject* go = GameObject::Create("icon").Get();
  auto sprite = std::make_shared<Engine::Sprite>();
  sprite->name = "star";
  // The object has no renderer yet, and the call throws instead of adding one.
  EXPECT_THROW(ObjectUtil::SetTexture(go, sprite), std::runtime_error);
  auto* renderer = go->AddComponent<Engine::SpriteRenderer>().Get();
  // Cleared so that the log checks below can only match lines written by the successful call.
  log.Clear();
  ObjectUtil::SetTexture(go, sprite);
  EXPECT_EQ(renderer->sprite, sprite);
  EXPECT_TRUE(log.Contains("star (Sprite)"));
  EXPECT_TRUE(log.Contains("icon (SpriteRenderer)"));
}

TEST_F(ObjectUtilTest, AttachChildInstantiatesWithTheTemplatesLocalPlacement) {
  GameObject* parent = GameObject::Create("parent").Get();
  // The parent stands away from the origin so that local and world placement differ: a copy that
  // kept its world position would have local x -99 instead of 1.
  parent->transform()->SetPosition({100, 0, 0});
  auto prefab = GameObject::CreateDetached("unit");
  prefab->transform()->SetLocalPosition({1, 2, 3});
  GameObject* made = ObjectUtil::AttachChild(parent, prefab.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform()->parent(), parent->transform());
  ExpectNear(made->transform()->localPosition(), {1, 2, 3});
  EXPECT_EQ(made->name, "unit(Clone)");
  // The second source is a template instead of a detached object. Its local (0, 1, 0) under the
  // parent at x 100 gives the world position (100, 1, 0).
  Engine::GameObjectTemplate::Node node;
  node.name = "tpl";
  node.position = {0, 1, 0};
  auto tpl = Engine::GameObjectTemplate::FromNode(node);
  GameObject* fromTemplate = ObjectUtil::AttachChild(parent, tpl.get());
  ASSERT_NE(fromTemplate, nullptr);
  ExpectNear(fromTemplate->transform()->position(), {100, 1, 0});
  // The cast gives the null pointer a type, so the call resolves to the GameObject form rather
  // than the template one.
  EXPECT_THROW(ObjectUtil::AttachChild(parent, static_cast<const GameObject*>(nullptr)), std::invalid_argument);
  // The Ref is taken before Destroy because the raw pointer must not be used once the object is
  // gone, whereas the Ref can still be tested and then reads false.
  Engine::Ref<GameObject> ref(made);
  ObjectUtil::Destroy(made);
  EXPECT_TRUE(ref) << "destroyed at the end of the frame";
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(ObjectUtilTest, LuaSurface) {
  MakeCamera({0, 0, 0});
  // The glide aims at x 4 and z 6, where the camera already stands, so the result does not depend
  // on the frame time. vec3.y is 5 because the glide fills in the camera's height.
  auto r = Run(R"(
    local O = Halvorn.ObjectUtil
    local go = Engine.GameObject.New("lua")
    O.SetObjectTransform(go, 1, 2, 3)
    O.SetActive(go, false)
    local active = O.GetObjectActive(go)
    O.SetCameraPos(4, 5, 6)
    local cam = O.GetCameraTran().position
    O.LerpCameraPos(4, 6)
    return O.GetTransform(go).localPosition.z, active, cam.y, O.vec3.y
  )");
  EXPECT_EQ(r[0].As<float>(), 3.f);
  EXPECT_FALSE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<float>(), 5.f);
  EXPECT_EQ(r[3].As<float>(), 5.f);
  // The C++ exception for a null object has to reach Lua callers as a Lua error, not escape
  // through the interpreter.
  EXPECT_THROW(Run("Halvorn.ObjectUtil.SetScale(nil, 1, 1, 1)"), Lua::Error);
}

}  // namespace
}  // namespace Halvorn::AppTest
