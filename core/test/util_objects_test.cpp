// Util's scene-object helpers on a small hierarchy, materials, sprites, the ray and the wheel.
#include <gtest/gtest.h>

#include "core/UtilObjects.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/Input.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"

namespace Halvorn {
namespace {

using Engine::GameObject;
using Engine::Transform;

// Marks a1 alone among the fixture's objects, so a Marker found by a helper shows which object it
// reached.
class Marker : public Engine::Component {
 public:
  int generation = 0;
};

// root
//   a
//     a1 (Marker)
//     a2
//   b (inactive)
//     b1
class UtilObjectsTest : public ::testing::Test {
 protected:
  // The parent links are made before b is switched off, and only b itself gets SetActive(false).
  // b1 therefore serves as the object that sits below an inactive parent.
  void SetUp() override {
    Engine::FrameDriver::Reset();
    root = GameObject::Create("root").Get();
    a = Add("a", root);
    a1 = Add("a1", a);
    a2 = Add("a2", a);
    b = Add("b", root);
    b1 = Add("b1", b);
    b->SetActive(false);
    a1->AddComponent<Marker>();
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }

  // Returns a plain pointer that does not own the object. The parent must not be null, as its
  // transform is read at once.
  static GameObject* Add(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name).Get();
    go->transform()->SetParent(parent->transform());
    return go;
  }

  // Step ends a frame. Deferred destruction and the wheel reading both depend on it, so tests of
  // those must step before they look at the result.
  Engine::FrameDriver driver;
  // These pointers do not turn null when an object is destroyed. Tests that destroy something
  // watch it through an Engine::Ref, or keep a Lifecycle::Scope open before reading the object
  // again.
  GameObject *root, *a, *a1, *a2, *b, *b1;
};

TEST_F(UtilObjectsTest, ChildAndPeerFollowPaths) {
  EXPECT_EQ(Util::Child(root, "a/a2"), a2);
  EXPECT_EQ(Util::Child(root->transform(), "b/b1"), b1) << "inactive objects are found too";
  EXPECT_EQ(Util::Child(root, "a/zz"), nullptr);
  // Peer resolves its path from the parent of the given object, so from a the path "b/b1" starts
  // at root.
  EXPECT_EQ(Util::Peer(a, "b/b1"), b1);
  EXPECT_EQ(Util::Peer(a1->transform(), "a2"), a2);
  EXPECT_EQ(Util::Peer(a1, "nothing"), nullptr);
  EXPECT_THROW(Util::Child(static_cast<GameObject*>(nullptr), "a"), std::invalid_argument);
  EXPECT_THROW(Util::Peer(static_cast<Transform*>(nullptr), "a"), std::invalid_argument);
  // A path that leads nowhere gives nullptr, but having no parent to search from is an argument
  // error, like a null start.
  EXPECT_THROW(Util::Peer(root, "a"), std::invalid_argument) << "a root has no parent";
}

TEST_F(UtilObjectsTest, GetFindsTheChildsComponent) {
  EXPECT_EQ(Util::Get<Marker>(root, "a/a1"), a1->GetComponent<Marker>());
  EXPECT_EQ(Util::Get<Marker>(root->transform(), "a/a2"), nullptr) << "child without one";
  EXPECT_EQ(Util::Get<Marker>(root, "missing"), nullptr);
  EXPECT_EQ(Util::Get<Marker>(static_cast<GameObject*>(nullptr), "a"), nullptr);
  // The variable is declared as the base type so that the Component overload is chosen. That
  // overload throws when the path is missing, where the GameObject one returns nullptr.
  Engine::Component* component = root->transform();
  EXPECT_EQ(Util::Get<Marker>(component, "a/a1"), a1->GetComponent<Marker>());
  EXPECT_THROW(Util::Get<Marker>(component, "missing"), std::runtime_error);
}

TEST_F(UtilObjectsTest, AddReplacesComponentsOfItsType) {
  Marker* old = a1->GetComponent<Marker>();
  // The Ref has to be taken while the old marker is alive, because the raw pointer cannot tell
  // afterwards whether its object has gone.
  Engine::Ref<Marker> oldRef(old);
  Marker* fresh = Util::Add<Marker>(a1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  driver.Step(0.1);  // the old one goes at the end of the frame
  EXPECT_FALSE(oldRef);
  // Counted after the step, since the old marker is destroyed only when the frame ends.
  EXPECT_EQ(a1->GetComponents<Marker>().size(), 1u);
  EXPECT_EQ(Util::Add<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
  EXPECT_NE(Util::Add<Marker>(a2->transform()), nullptr);
}

TEST_F(UtilObjectsTest, ClearChildDestroysEveryDirectChildAtTheEndOfTheFrame) {
  Engine::Ref<GameObject> keepA(a), keepB(b), keepA1(a1);
  Util::ClearChild(root->transform());
  EXPECT_EQ(root->transform()->childCount(), 2) << "not before the frame ends";
  driver.Step(0.1);
  EXPECT_FALSE(keepA);
  EXPECT_FALSE(keepB);
  EXPECT_FALSE(keepA1) << "grandchildren go with their parents";
  EXPECT_EQ(root->transform()->childCount(), 0);
  Util::ClearChild(root->transform());  // no children: nothing
  Util::ClearChild(nullptr);
  driver.Step(0.1);
  EXPECT_FALSE(root->IsDestroyed());
}

TEST_F(UtilObjectsTest, SetObjLayerCoversTheWholeSubtreeInactiveIncluded) {
  Util::SetObjLayer(root, 5);
  for (GameObject* go : {root, a, a1, a2, b, b1}) EXPECT_EQ(go->layer, 5) << go->name;
  // A second call on b changes its subtree only: b1 moves to 7 while a keeps the 5 from the first
  // call.
  Util::SetObjLayer(b, 7);
  EXPECT_EQ(b1->layer, 7);
  EXPECT_EQ(a->layer, 5);
  Util::SetObjLayer(nullptr, 1);
  {
    Engine::Lifecycle::Scope keep;  // a destroyed object's memory stays while a scope is open
    Engine::Object::DestroyImmediate(a);
    ASSERT_TRUE(a->IsDestroyed());
    Util::SetObjLayer(a, 9);
    EXPECT_EQ(a->layer, 5) << "a destroyed object is left alone";
  }
}

TEST_F(UtilObjectsTest, MaterialsCopyAndSpritesCut) {
  Engine::Material mat("Sprites/Default");
  mat.renderQueue = 3100;
  mat.SetFloat("_Alpha", 0.5f);
  auto copy = Util::GetNewMat(mat);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), &mat);
  EXPECT_EQ(copy->renderQueue, 3100);
  EXPECT_EQ(copy->GetFloat("_Alpha"), 0.5f);
  copy->SetFloat("_Alpha", 1.f);
  EXPECT_EQ(mat.GetFloat("_Alpha"), 0.5f) << "a copy, not the same material";

  auto tex = std::make_shared<Engine::Texture2D>(64, 32);
  // The rectangle covers x 16 to 48 of a texture 64 wide, so it fits. The pivot is passed as a
  // fraction of the rectangle and read back in pixels: 0.5 * 32 = 16 on both axes.
  auto sprite = Util::SpriteCreate(tex, {16, 0, 32, 32}, {0.5f, 0.5f});
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture(), tex);
  EXPECT_EQ(sprite->pixelsPerUnit(), 100.f);
  EXPECT_EQ(sprite->pivot(), Engine::Vector2(16, 16));
  // Starting at 40 with a width of 32 the rectangle would end at 72, past the texture's 64.
  EXPECT_THROW(Util::SpriteCreate(tex, {40, 0, 32, 32}, {0, 0}), std::invalid_argument);
  EXPECT_THROW(Util::SpriteCreate(nullptr, {0, 0, 1, 1}, {0, 0}), std::invalid_argument);
}

TEST_F(UtilObjectsTest, RaycastLineHitsDefaultLayersOnly) {
  auto* box = a2->AddComponent<Engine::BoxCollider>().Get();
  a2->transform()->SetPosition({0, 0, 10});
  Engine::RaycastHit hit = Util::RaycastLine({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(hit.collider.Get(), box);
  // The box's centre is at z = 10 and its near face half a unit closer, hence 9.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  // Only the layer changes between the two casts, so the miss that follows comes from the layer
  // filter and not from the geometry. A miss returns a hit with no collider, distance 0 and a zero
  // point.
  a2->layer = Engine::Physics::IgnoreRaycastLayer;
  hit = Util::RaycastLine({0, 0, 0}, {0, 0, 1});
  EXPECT_FALSE(hit.collider);
  EXPECT_EQ(hit.distance, 0.f);
  EXPECT_EQ(hit.point, Engine::Vector3::zero);
}

TEST_F(UtilObjectsTest, MouseDeltaYIsThisFramesWheel) {
  Engine::Input::AddMouseScroll({0.f, 1.5f});
  // Scrolls within one frame add up and only the vertical part is returned: 1.5 + 1 = 2.5, with
  // the horizontal 2 left out. The next step has no new scroll, so the value falls back to 0.
  Engine::Input::AddMouseScroll({2.f, 1.f});
  driver.Step(0.1);
  EXPECT_EQ(Util::GetMouseDeltaY(), 2.5f);
  driver.Step(0.1);
  EXPECT_EQ(Util::GetMouseDeltaY(), 0.f);
}

}  // namespace
}  // namespace Halvorn
