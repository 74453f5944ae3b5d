// The overlay camera stack: order through adds and removes, depths given back.
#include <stdexcept>

#include "city/camera/CameraStackManager.h"
#include "city/test/CameraFixture.h"

namespace Halvorn::CityTest {
namespace {

using Engine::Camera;

// Checks how the manager keeps overlay cameras sorted on its base camera. AddCamera records the
// camera's depth, replaces it with the order number and rebuilds the base camera's stack;
// RemoveCamera needs both the camera and its order number to drop the entry. The tests compare the
// manager's own entries in cameraStacks with the resulting stack that the base camera holds.
class StackTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    manager = Engine::GameObject::Create("UI root")->AddComponent<CameraStackManager>().Get();
  }
  // The starting depth is chosen by the test so that it can tell the depth given back from the
  // order number written over it.
  Camera* NewCamera(const char* name, float depth) {
    Camera* c = Engine::GameObject::Create(name)->AddComponent<Camera>().Get();
    c->depth = depth;
    return c;
  }
  std::vector<Camera*> Stack() const {
    std::vector<Camera*> out;
    for (auto& c : manager->baseCamera->cameraStack) out.push_back(c.Get());
    return out;
  }
  CameraStackManager* manager = nullptr;
};

TEST_F(StackTest, CamerasAreStackedByOrderWhateverTheCallOrder) {
  ASSERT_TRUE(manager->baseCamera) << "the manager brings its base camera";
  Camera *a = NewCamera("a", -1.f), *b = NewCamera("b", -2.f), *c = NewCamera("c", -3.f);
  manager->AddCamera(a, 5);
  manager->AddCamera(b, 1);
  manager->AddCamera(c, 3);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{b, c, a}));
  EXPECT_EQ(a->depth, 5.f);
  EXPECT_EQ(b->renderType, Engine::CameraRenderType::Overlay);
}

// An equal order goes behind those already there: a is alone, b with 1 goes in front, then c and d
// with 2 line up after a.
TEST_F(StackTest, EqualOrdersKeepTheirAddingOrder) {
  Camera *a = NewCamera("a", 0.f), *b = NewCamera("b", 0.f), *c = NewCamera("c", 0.f), *d = NewCamera("d", 0.f);
  manager->AddCamera(a, 2);
  manager->AddCamera(b, 1);
  manager->AddCamera(c, 2);
  manager->AddCamera(d, 2);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{b, a, c, d}));
}

TEST_F(StackTest, RemovingRebuildsTheStackAndGivesTheDepthBack) {
  Camera *a = NewCamera("a", -7.f), *b = NewCamera("b", 4.f);
  manager->AddCamera(a, 1);
  manager->AddCamera(b, 2);
  EXPECT_TRUE(manager->RemoveCamera(a, 1));
  EXPECT_EQ(a->depth, -7.f);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{b}));
  // The saved depth has to go with the entry; a stale record could give back an old depth after
  // the camera is added again.
  EXPECT_TRUE(manager->cameraDepthRecords.find(a->GetInstanceID()) == manager->cameraDepthRecords.end());
  manager->AddCamera(a, 3) ;
  EXPECT_EQ(Stack(), (std::vector<Camera*>{b, a})) << "can be added again";
}

TEST_F(StackTest, RemovalsThatFindNothing) {
  Camera *a = NewCamera("a", 9.f), *never = NewCamera("never", 6.f);
  manager->AddCamera(a, 1);
  EXPECT_FALSE(manager->RemoveCamera(never, 1));
  EXPECT_EQ(never->depth, 6.f);
  EXPECT_FALSE(manager->RemoveCamera(nullptr, 1));
  // A wrong order number gives the depth back but keeps the entry.
  EXPECT_FALSE(manager->RemoveCamera(a, 2));
  EXPECT_EQ(a->depth, 9.f);
  EXPECT_EQ(manager->cameraStacks.size(), 1u);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{a}));
}

TEST_F(StackTest, ADuplicateOrMissingCameraIsRefusedAndChangesNothing) {
  Camera* a = NewCamera("a", 0.f);
  manager->AddCamera(a, 4);
  // The refusal comes before any change: order 8 is neither stored nor written to the depth, which
  // stays 4.
  EXPECT_THROW(manager->AddCamera(a, 8), std::invalid_argument);
  EXPECT_EQ(manager->cameraStacks.size(), 1u);
  EXPECT_EQ(a->depth, 4.f);
  EXPECT_THROW(manager->AddCamera(nullptr, 1), std::invalid_argument);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{a}));
}

TEST_F(StackTest, ACameraIsStackedOnceWhateverTheOrderNumbers) {
  Camera *ov = NewCamera("ov", 0.f), *other = NewCamera("other", 0.f);
  manager->AddCamera(ov, 5);
  EXPECT_FALSE(manager->RemoveCamera(ov, 4)) << "a wrong order number removes nothing";
  // The failed removal left the entry in place, so the camera still counts as stacked, and a
  // different order number does not make it a new one.
  EXPECT_THROW(manager->AddCamera(ov, 7), std::invalid_argument) << "still stacked at 5";
  ASSERT_EQ(manager->cameraStacks.size(), 1u);
  EXPECT_EQ(manager->cameraStacks[0].order, 5);
  EXPECT_FALSE(manager->RemoveCamera(ov, 7));
  EXPECT_TRUE(manager->RemoveCamera(ov, 5));
  // Adding another camera forces a rebuild, which would bring ov back if an entry for it had
  // survived.
  manager->AddCamera(other, 1);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{other})) << "gone for good";
  manager->AddCamera(ov, 7);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{other, ov})) << "and welcome again";
}

TEST_F(StackTest, ADestroyedCameraIsLeftOutOfTheNextRebuild) {
  Camera *a = NewCamera("a", 0.f), *b = NewCamera("b", 0.f);
  manager->AddCamera(a, 1);
  // The camera dies without RemoveCamera, so the manager is not told; the next add has to skip it
  // while rebuilding.
  Engine::Object::DestroyImmediate(a->gameObject());
  manager->AddCamera(b, 2);
  EXPECT_EQ(Stack(), (std::vector<Camera*>{b}));
}

}  // namespace
}  // namespace Halvorn::CityTest
