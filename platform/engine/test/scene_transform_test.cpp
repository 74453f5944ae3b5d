// Transform maths between spaces and hierarchy operations.
#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// Compares component by component and prints both vectors whole, since a failure is reported at
// these lines and not at the caller's.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, eps) << a.ToString() << " vs " << b.ToString();
}

class TransformTest : public EngineTest::SceneTest {
 protected:
  // parent at (10, 0, 0), turned 90 degrees about y, scaled 2; child under it.
  void SetUp() override {
    SceneTest::SetUp();
    parent = GameObject::Create("parent");
    child = GameObject::Create("child");
    Transform* p = parent->transform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    p->SetLocalScale({2, 2, 2});
    // Passing false keeps the child's local values, so the child takes on the parent's position,
    // turn and scale instead of staying where it was in the world.
    child->transform()->SetParent(p, false);
  }
  Ref<GameObject> parent, child;
};

// Local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (10, 0, 0), which gives
// (12, 0, 0).
TEST_F(TransformTest, WorldFromLocal) {
  Transform* c = child->transform();
  c->SetLocalPosition({0, 0, 1});
  // forward of a y-turned parent is +x, times its scale 2
  ExpectNear(c->position(), {12, 0, 0});
  // The two 90 degree turns add up to 180, so forward becomes -z. TransformPoint then applies
  // turn, scale and position, TransformVector leaves out the position, and TransformDirection
  // leaves out the scale as well and keeps the length at 1.
  c->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  ExpectNear(c->eulerAngles(), {0, 180, 0});
  ExpectNear(c->forward(), {0, 0, -1});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  ExpectNear(c->TransformPoint({0, 0, 1}), {12, 0, -2});
  ExpectNear(c->TransformDirection({0, 0, 1}), {0, 0, -1});
  ExpectNear(c->TransformVector({0, 0, 1}), {0, 0, -2});
}

// World setters have to undo the parent's offset, turn and scale to find the local values. With
// this parent a missing step would show, as none of the three is neutral.
TEST_F(TransformTest, LocalFromWorldRoundTrips) {
  Transform* c = child->transform();
  c->SetPosition({3, 4, 5});
  ExpectNear(c->position(), {3, 4, 5});
  c->SetRotation(Quaternion::Euler(10, 20, 30));
  EXPECT_TRUE(c->rotation() == Quaternion::Euler(10, 20, 30));
  for (Vector3 p : {Vector3(1, 2, 3), Vector3(-7, 0, 0.5f)}) {
    ExpectNear(c->InverseTransformPoint(c->TransformPoint(p)), p);
    ExpectNear(c->InverseTransformVector(c->TransformVector(p)), p);
    ExpectNear(c->InverseTransformDirection(c->TransformDirection(p)), p);
  }
}

// Keeping the world placement under a parent scaled by 2 means halving the local scale, 1 / 2 =
// 0.5. Leaving that parent with false keeps the 0.5, so the object now really is half as large in
// the world.
TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  Ref<GameObject> other = GameObject::Create("other");
  Transform* o = other->transform();
  o->SetLocalPosition({1, 2, 3});
  o->SetLocalRotation(Quaternion::Euler(0, 45, 0));
  o->SetParent(parent->transform(), true);
  ExpectNear(o->position(), {1, 2, 3});
  EXPECT_TRUE(o->rotation() == Quaternion::Euler(0, 45, 0));
  ExpectNear(o->lossyScale(), {1, 1, 1});
  ExpectNear(o->localScale(), {0.5f, 0.5f, 0.5f});

  o->SetParent(nullptr, false);
  ExpectNear(o->position(), o->localPosition());
  // local values kept
  ExpectNear(o->localScale(), {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(o->parent(), nullptr);
}

// Translate uses the object's own axes by default, and after the 90 degree turn its forward is +x.
// With false the same vector runs along world z, to (2, 0, 2). From there LookAt sees its target
// at an offset of (0, 0, 10), so forward is +z.
TEST_F(TransformTest, MovingAndTurning) {
  Ref<GameObject> go = GameObject::Create("go");
  Transform* t = go->transform();
  t->SetRotation(Quaternion::Euler(0, 90, 0));
  t->Translate({0, 0, 2});
  // along its own forward
  ExpectNear(t->position(), {2, 0, 0});
  t->Translate({0, 0, 2}, false);
  ExpectNear(t->position(), {2, 0, 2});
  t->Rotate({0, 90, 0});
  ExpectNear(t->eulerAngles(), {0, 180, 0});
  t->LookAt({2, 0, 12});
  ExpectNear(t->forward(), {0, 0, 1});
}

// An index out of range and a path without a match both give null and do not throw. Find takes one
// name per level and does not search deeper by itself, which is why "b" alone fails while
// "child/b" works.
TEST_F(TransformTest, HierarchyQueries) {
  Ref<GameObject> a = GameObject::Create("a");
  Ref<GameObject> b = GameObject::Create("b");
  a->transform()->SetParent(child->transform());
  b->transform()->SetParent(child->transform());
  Transform* p = parent->transform();
  EXPECT_EQ(p->childCount(), 1);
  EXPECT_EQ(p->GetChild(0), child->transform());
  EXPECT_EQ(p->GetChild(1), nullptr);
  EXPECT_EQ(p->GetChild(-1), nullptr);
  EXPECT_EQ(p->Find("child/b"), b->transform());
  EXPECT_EQ(p->Find("child/missing"), nullptr);
  EXPECT_EQ(p->Find("b"), nullptr) << "paths start at the direct children";
  b->SetActive(false);
  EXPECT_EQ(p->Find("child/b"), b->transform()) << "inactive children are found";
  EXPECT_EQ(b->transform()->root(), p);
  EXPECT_TRUE(b->transform()->IsChildOf(p));
  EXPECT_FALSE(p->IsChildOf(b->transform()));
}

TEST_F(TransformTest, SiblingOrder) {
  Transform* c = child->transform();
  std::vector<Ref<GameObject>> kids;
  for (const char* n : {"k0", "k1", "k2", "k3"}) {
    kids.push_back(GameObject::Create(n));
    kids.back()->transform()->SetParent(c);
  }
  // Starting from k0 k1 k2 k3, moving k3 to index 1 gives k0 k3 k1 k2, and sending k0 to the end
  // gives k3 k1 k2 k0.
  kids[3]->transform()->SetSiblingIndex(1);
  kids[0]->transform()->SetAsLastSibling();
  std::vector<std::string> names;
  for (int i = 0; i < c->childCount(); ++i) names.push_back(c->GetChild(i)->gameObject()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"k3", "k1", "k2", "k0"}));
  EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 2);
  // A negative index is taken as 0.
  kids[2]->transform()->SetSiblingIndex(-5);
  EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 0);

  // Counted beforehand because the fixture's own root is in the scene too; the four detached
  // children are then expected on top. They had a local scale of 0.5 under the doubled parent, and
  // it returns to 1 when they leave.
  int roots = SceneManager::GetActiveScene().rootCount();
  c->DetachChildren();
  EXPECT_EQ(c->childCount(), 0);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), roots + 4);
  // world placement kept
  ExpectNear(kids[0]->transform()->lossyScale(), {1, 1, 1});
  ExpectNear(kids[0]->transform()->localScale(), {1, 1, 1});
}

// Covers a parent from the object's own subtree, the object itself, and a detached template in
// both directions. Each refusal leaves the parent as it was and logs one error, four in total.
TEST_F(TransformTest, RefusedParents) {
  LogCapture log;
  Transform* p = parent->transform();
  p->SetParent(child->transform());
  p->SetParent(p);
  EXPECT_EQ(p->parent(), nullptr);
  auto tmpl = GameObject::CreateDetached("template");
  p->SetParent(tmpl->transform());
  tmpl->transform()->SetParent(p);
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(tmpl->transform()->parent(), nullptr);
  EXPECT_EQ(log.Count("SetParent of", LogType::Error), 4);
}

}  // namespace
