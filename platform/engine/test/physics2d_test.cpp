// 2D physics: bodies fall and collide as Box2D moves them, transforms and bodies stay in step,
// contacts arrive after the step, and a scene built the same way moves the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/BoxCollider2D.h"
#include "platform/engine/CircleCollider2D.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Physics2D.h"
#include "platform/engine/Rigidbody2D.h"

using namespace Engine;

namespace {

// Notes every contact with what it saw of the world at that moment.
class ContactLog : public Component, public ContactReceiver2D {
 public:
  std::vector<std::string> events;
  float yAtContact = 0.f;
  float bodyYAtContact = 0.f;
  bool deactivateOnHit = false;

  void OnCollisionEnter2D(const Collision2D& c) override {
    events.push_back("enter:" + c.gameObject()->name);
    yAtContact = transform()->position().y;
    if (auto* rb = GetComponent<Rigidbody2D>()) bodyYAtContact = rb->position().y;
    if (deactivateOnHit) gameObject()->SetActive(false);  // removes the body: only safe after the step
  }
  void OnCollisionExit2D(const Collision2D& c) override { events.push_back("exit:" + c.gameObject()->name); }
  void OnTriggerEnter2D(Collider2D& other) override { events.push_back("trigger:" + other.gameObject()->name); }
  void OnTriggerExit2D(Collider2D& other) override { events.push_back("untrigger:" + other.gameObject()->name); }
};

class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override { FrameDriver::Reset(); }
  void TearDown() override { FrameDriver::Reset(); }

  GameObject* Ball(Vector3 at, float radius = 0.25f) {
    Ref<GameObject> go = GameObject::Create("ball");
    go->transform()->SetPosition(at);
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<CircleCollider2D>()->radius = radius;
    return go.Get();
  }
  GameObject* Floor(const std::string& name, float y, bool trigger = false) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetPosition(Vector3(0.f, y));
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = {10.f, 0.2f};
    box->isTrigger = trigger;
    return go.Get();
  }

  FrameDriver driver;
};

TEST_F(Physics2DTest, ABodyFallsUnderGravityAndItsTransformFollows) {
  GameObject* ball = Ball(Vector3(0.f, 10.f, 3.f));
  driver.Run(50, 0.02);  // one second, one fixed step a frame
  auto* rb = ball->GetComponent<Rigidbody2D>();
  // Free fall over 1 s: about 4.9 units (semi-implicit Euler falls a little further).
  EXPECT_NEAR(ball->transform()->position().y, 10.f - 4.9f, 0.15f);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, rb->position().y);
  EXPECT_FLOAT_EQ(ball->transform()->position().z, 3.f);  // depth is the transform's own
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);
}

TEST_F(Physics2DTest, ContactsArriveAfterTheStepWithTransformsWritten) {
  GameObject* ball = Ball(Vector3(0.f, 1.f));
  auto log = ball->AddComponent<ContactLog>();
  Floor("floor", 0.f);
  for (int i = 0; i < 100 && log->events.empty(); ++i) driver.Step(0.02);
  ASSERT_EQ(log->events, std::vector<std::string>{"enter:floor"});
  // The receiver sees the pose of the step that made the contact, in transform and body alike.
  EXPECT_FLOAT_EQ(log->yAtContact, log->bodyYAtContact);
  EXPECT_NEAR(log->yAtContact, 0.1f + 0.25f, 0.05f);
  driver.Run(50, 0.02);
  EXPECT_NEAR(ball->transform()->position().y, 0.35f, 0.02f);  // resting on the floor
}

TEST_F(Physics2DTest, AReceiverMayRemoveTheBodyItHearsAbout) {
  GameObject* ball = Ball(Vector3(0.f, 1.f));
  auto log = ball->AddComponent<ContactLog>();
  log->deactivateOnHit = true;
  GameObject* floor = Floor("floor", 0.f);
  auto floorLog = floor->AddComponent<ContactLog>();
  for (int i = 0; i < 100 && ball->activeSelf(); ++i) driver.Step(0.02);
  ASSERT_FALSE(ball->activeSelf());
  EXPECT_EQ(ball->GetComponent<Rigidbody2D>()->body(), nullptr);
  driver.Run(5, 0.02);
  // The floor heard the contact begin, and end when the ball's body went away.
  EXPECT_EQ(floorLog->events, (std::vector<std::string>{"enter:ball", "exit:ball"}));
  // Back in the scene, the ball starts at rest where its transform is.
  ball->transform()->SetPosition(Vector3(0.f, 5.f));
  ball->SetActive(true);
  EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody2D>()->velocity().y, 0.f);
  driver.Step(0.02);
  EXPECT_NEAR(ball->transform()->position().y, 5.f, 0.01f);
}

TEST_F(Physics2DTest, ChangedShapeSettingsTakeEffectAtTheNextStep) {
  GameObject* ball = Ball(Vector3(0.f, 1.f));
  Floor("floor", 0.f);
  driver.Run(60, 0.02);
  ASSERT_NEAR(ball->transform()->position().y, 0.35f, 0.02f);
  ball->GetComponent<CircleCollider2D>()->radius = 0.5f;
  driver.Run(30, 0.02);
  EXPECT_NEAR(ball->transform()->position().y, 0.6f, 0.02f);  // pushed up by the larger shape
  EXPECT_NEAR(ball->GetComponent<CircleCollider2D>()->bounds().extents.x, 0.5f, 1e-5f);
  ball->transform()->SetLocalScale(Vector3(2.f, 2.f, 1.f));
  driver.Run(30, 0.02);
  EXPECT_NEAR(ball->transform()->position().y, 1.1f, 0.02f);
}

TEST_F(Physics2DTest, TriggersReportOverlapsAndDoNotStopBodies) {
  GameObject* ball = Ball(Vector3(0.f, 1.f));
  auto log = ball->AddComponent<ContactLog>();
  GameObject* zone = Floor("zone", 0.f, true);
  auto zoneLog = zone->AddComponent<ContactLog>();
  driver.Run(60, 0.02);
  EXPECT_LT(ball->transform()->position().y, -2.f);  // fell through
  EXPECT_EQ(log->events, (std::vector<std::string>{"trigger:zone", "untrigger:zone"}));
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger:ball", "untrigger:ball"}));
}

TEST_F(Physics2DTest, AMovedTransformTakesItsBodyAlong) {
  GameObject* ball = Ball(Vector3(0.f, 0.f));
  ball->GetComponent<Rigidbody2D>()->gravityScale = 0.f;
  ball->GetComponent<Rigidbody2D>()->SetVelocity({1.f, 0.f});
  driver.Step(0.02);
  ball->transform()->SetPosition(Vector3(5.f, 5.f));
  driver.Step(0.02);
  EXPECT_NEAR(ball->transform()->position().x, 5.02f, 1e-4f);  // teleported, velocity kept
  EXPECT_NEAR(ball->transform()->position().y, 5.f, 1e-4f);
}

TEST_F(Physics2DTest, ImpulsesAndBoundsFollowTheBody) {
  GameObject* ball = Ball(Vector3(1.f, 2.f), 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->mass = 2.f;
  driver.Step(0.02);
  rb->gravityScale = 0.f;
  rb->SetVelocity({0.f, 0.f});
  rb->AddForce({4.f, 0.f}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2.f, 1e-5f);  // impulse / mass
  Bounds b = ball->GetComponent<CircleCollider2D>()->bounds();
  EXPECT_NEAR(b.center.x, ball->transform()->position().x, 1e-5f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
}

// The same scene built and stepped the same way lands every ball on the same spot.
std::vector<float> RunPegboard(FrameDriver& driver) {
  FrameDriver::Reset();
  std::vector<GameObject*> balls;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 6; ++col) {
      Ref<GameObject> peg = GameObject::Create("peg");
      peg->transform()->SetPosition(Vector3(-1.5f + 0.6f * col + (row % 2) * 0.3f, 3.f - 0.6f * row));
      peg->AddComponent<CircleCollider2D>()->radius = 0.08f;
    }
  for (int i = 0; i < 8; ++i) {
    Ref<GameObject> go = GameObject::Create("ball");
    go->transform()->SetPosition(Vector3(-0.7f + 0.2f * i, 4.f));
    go->AddComponent<Rigidbody2D>()->collisionDetectionMode = CollisionDetectionMode2D::Continuous;
    go->AddComponent<CircleCollider2D>()->radius = 0.1f;
    balls.push_back(go.Get());
  }
  driver.Run(120, 0.02);
  std::vector<float> out;
  for (GameObject* b : balls) {
    out.push_back(b->transform()->position().x);
    out.push_back(b->transform()->position().y);
  }
  return out;
}

TEST_F(Physics2DTest, RunsAreDeterministic) {
  std::vector<float> first = RunPegboard(driver);
  std::vector<float> second = RunPegboard(driver);
  EXPECT_EQ(first, second);
  // And the pegs did something: not every ball fell straight down.
  int moved = 0;
  for (size_t i = 0; i < first.size(); i += 2) moved += std::abs(first[i] - (-0.7f + 0.2f * (i / 2))) > 0.05f;
  EXPECT_GT(moved, 0);
}

}  // namespace
