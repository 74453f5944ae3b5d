// Ray casts against box and sphere colliders placed in the scene.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/BoxCollider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SphereCollider.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// Ray casts are run against colliders that each test places itself, and the answer is checked both
// as the returned bool and as the RaycastHit record the cast fills. The two helpers make a game
// object, move it, add the collider and hand back a plain pointer that owns nothing and is good
// only while that object lives. The tests go from one box and one sphere with worked distances to
// the choice among several hits, the misses, and the layers and switches that take a collider out
// of the search. Expected distances run from the ray's origin to the collider's surface, not to
// its centre.
class RaycastTest : public EngineTest::SceneTest {
 protected:
  // With the default size of one the faces lie 0.5 from the centre, so a box at z 5 is first met
  // at z 4.5.
  BoxCollider* Box(Vector3 position, Vector3 size = Vector3::one) {
    auto go = GameObject::Create("box");
    go->transform()->SetPosition(position);
    auto* c = go->AddComponent<BoxCollider>().Get();
    c->size = size;
    return c;
  }
  SphereCollider* Sphere(Vector3 position, float radius) {
    auto go = GameObject::Create("sphere");
    go->transform()->SetPosition(position);
    auto* c = go->AddComponent<SphereCollider>().Get();
    // The radius is set once the component is already on its object, so the cast has to work from
    // the field's later value.
    c->radius = radius;
    return c;
  }
};

// Compares each axis on its own with an absolute tolerance. The checks are not fatal, so one call
// can report several axes, and a failure shows the line in here rather than the caller's.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(RaycastTest, BoxFaceHitGivesDistancePointAndNormal) {
  BoxCollider* box = Box({0, 0, 0});
  RaycastHit hit;
  // The direction has length 2. A distance counted in lengths of that vector would be 2.25, while
  // the test wants world units: from z -5 to the face at -0.5 is 4.5.
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 2}, hit));  // direction of any length
  EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
  ExpectNear(hit.point, {0, 0, -0.5f});
  // The normal points out of the face, against the ray.
  ExpectNear(hit.normal, {0, 0, -1});
  EXPECT_EQ(hit.collider.Get(), box);
}

// The local centre is scaled with the object: {0, 1, 0} times 2 puts the box's middle at {10, 2,
// 0}, and its half size 0.5 becomes 1. The near face is thus at x 9. The quarter turn about y maps
// the cube onto itself, so it leaves the distance alone, but the face that is hit is now a local z
// face, and its normal has to be turned into world space to read {-1, 0, 0}.
TEST_F(RaycastTest, BoxFollowsPlacementRotationAndScale) {
  BoxCollider* box = Box({10, 0, 0});
  box->center = {0, 1, 0};
  box->transform()->SetLocalScale({2, 2, 2});                   // half size 1, centre at y 2
  box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));   // faces turned a quarter
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 9.f, 1e-4f);
  ExpectNear(hit.normal, {-1, 0, 0});
  // The box spans y 1 to 3, so 0.5 passes under it. Had the centre been ignored (y -1 to 1) or
  // left unscaled (y 0 to 2), this ray would hit.
  EXPECT_FALSE(Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, hit)) << "below the raised centre";
}

TEST_F(RaycastTest, SphereRadiusScalesWithTheLargestAxis) {
  SphereCollider* s = Sphere({3, 0, 0}, 0.5f);
  // Only y is stretched, yet the ray runs along x. The sphere stays round with radius 0.5 * 2 = 1,
  // so its surface is met at 3 - 1 = 2; scaling each axis by itself would give 2.5.
  s->transform()->SetLocalScale({1, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 2.f, 1e-4f);
  ExpectNear(hit.point, {2, 0, 0});
  ExpectNear(hit.normal, {-1, 0, 0});
}

TEST_F(RaycastTest, NearestOfSeveralWins) {
  Box({0, 0, 10});
  // Made between the two boxes, so that neither the first nor the last collider created is the
  // right answer. The surfaces lie at 3, 9.5 and 19.5.
  SphereCollider* nearer = Sphere({0, 0, 4}, 1.f);
  Box({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider.Get(), nearer);
  EXPECT_NEAR(hit.distance, 3.f, 1e-4f);
}

TEST_F(RaycastTest, MissesLeaveTheRecordAllZero) {
  Box({0, 0, 5});
  Sphere({5, 0, 0}, 1.f);
  // One ray that must miss; `what` names it in a failure. The box spans z 4.5 to 5.5, so a limit
  // of 4 ends half a unit short, and x 2 lies between the box's side at 0.5 and the sphere's at 4.
  // A ray that starts inside a collider does not hit it on the way out, and a zero direction,
  // which has no unit vector, counts as a plain miss.
  struct Case {
    const char* what;
    Vector3 origin, direction;
    float maxDistance;
  } cases[] = {
      {"pointing away", {0, 0, 0}, {0, 0, -1}, Mathf::Infinity},
      {"passing beside", {2, 0, 0}, {0, 0, 1}, Mathf::Infinity},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4.f},
      {"starting inside the box", {0, 0, 5}, {0, 0, 1}, Mathf::Infinity},
      {"starting inside the sphere", {5, 0, 0}, {1, 0, 0}, Mathf::Infinity},
      {"no direction", {0, 0, 0}, {0, 0, 0}, Mathf::Infinity},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // Filled with a wrong value first, so a cast that merely leaves the record untouched on a miss
    // fails the check for 0.
    hit.distance = 99.f;
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.maxDistance)) << c.what;
    EXPECT_EQ(hit.distance, 0.f) << c.what;
    EXPECT_EQ(hit.point, Vector3::zero) << c.what;
    EXPECT_FALSE(hit.collider) << c.what;
  }
  // The near face is at 5 - 0.5 = 4.5, the same as the limit, so the comparison with the maximum
  // distance has to include equality.
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.5f)) << "a hit exactly at the limit counts";
}

TEST_F(RaycastTest, LayersSwitchesAndDestructionDecideWhatCounts) {
  BoxCollider* box = Box({0, 0, 5});
  RaycastHit hit;
  box->gameObject()->layer = Physics::IgnoreRaycastLayer;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "default layers skip the ignore-ray layer";
  // The mask is the last argument, so the distance has to be spelled out to reach it.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, Physics::AllLayers));
  // A mask holds one bit for each layer: 1 << 3 selects layer 3 alone, which is not the layer the
  // box is on.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, 1 << 3));
  // Back on a layer the default mask accepts, so the misses that follow can only come from the
  // switches.
  box->gameObject()->layer = 0;
  box->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "disabled collider";
  box->SetEnabled(true);
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "inactive object";
  box->gameObject()->SetActive(true);
  // Shows that both switches are on again, and fills hit.collider. Without this hit the reference
  // would still be empty from the miss before, and the check after the destruction would prove
  // nothing.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  Object::DestroyImmediate(box->gameObject());
  EXPECT_FALSE(hit.collider) << "the record's collider reads as gone once destroyed";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

}  // namespace
