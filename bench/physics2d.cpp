// The 2D physics layer against Box2D used directly: 100 balls dropped on a boxed pegboard of 60
// pegs, one second (50 fixed steps) from release. Ours steps through Physics2D::Simulate, which
// copies moved transforms to bodies, steps, writes the bodies back to their transforms and
// delivers the buffered contacts to a receiver on each ball; the baseline builds the same bodies
// in a b2World of its own and steps it with a listener that counts contacts. Building and
// tearing down each scene is outside the timed region.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>

#include "bench/RatioReporter.h"
#include "platform/engine/BoxCollider2D.h"
#include "platform/engine/CircleCollider2D.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Physics2D.h"
#include "platform/engine/Rigidbody2D.h"

namespace {

constexpr int kBalls = 100, kPegRows = 6, kPegCols = 10, kSteps = 50;
constexpr float kStep = 0.02f;

float PegX(int row, int col) { return -2.7f + 0.6f * col + (row % 2) * 0.3f; }
float PegY(int row) { return 3.f - 0.6f * row; }
float BallX(int i) { return -2.5f + 5.f * static_cast<float>(i % 25) / 25.f; }
float BallY(int i) { return 4.f + 0.25f * static_cast<float>(i / 25); }

int g_contacts = 0;

class Counter : public Engine::Component, public Engine::ContactReceiver2D {
 public:
  void OnCollisionEnter2D(const Engine::Collision2D&) override { ++g_contacts; }
};

void BuildScene() {
  using namespace Engine;
  auto box = [](Vector3 at, Vector2 size) {
    Ref<GameObject> go = GameObject::Create("wall");
    go->transform()->SetPosition(at);
    auto c = go->AddComponent<BoxCollider2D>();
    c->size = size;
  };
  box({0.f, -1.5f}, {7.f, 0.2f});
  box({-3.3f, 2.f}, {0.2f, 7.f});
  box({3.3f, 2.f}, {0.2f, 7.f});
  for (int r = 0; r < kPegRows; ++r)
    for (int c = 0; c < kPegCols; ++c) {
      Ref<GameObject> peg = GameObject::Create("peg");
      peg->transform()->SetPosition({PegX(r, c), PegY(r)});
      auto circle = peg->AddComponent<CircleCollider2D>();
      circle->radius = 0.08f;
    }
  for (int i = 0; i < kBalls; ++i) {
    Ref<GameObject> ball = GameObject::Create("ball");
    ball->transform()->SetPosition({BallX(i), BallY(i)});
    ball->AddComponent<Rigidbody2D>()->collisionDetectionMode = CollisionDetectionMode2D::Continuous;
    auto circle = ball->AddComponent<CircleCollider2D>();
    circle->radius = 0.1f;
    ball->AddComponent<Counter>();
  }
}

void BM_Physics2D_Simulate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine::FrameDriver::Reset();
    BuildScene();
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) Engine::Physics2D::Simulate(kStep);
    state.PauseTiming();
    Engine::FrameDriver::Reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(g_contacts);
}

class CountingListener : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { ++g_contacts; }
};

void BM_Box2D_Step(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<b2World>(b2Vec2(0.f, -9.81f));
    CountingListener listener;
    world->SetContactListener(&listener);
    auto box = [&](float x, float y, float hx, float hy) {
      b2BodyDef def;
      def.position.Set(x, y);
      b2PolygonShape shape;
      shape.SetAsBox(hx, hy);
      world->CreateBody(&def)->CreateFixture(&shape, 1.f);
    };
    box(0.f, -1.5f, 3.5f, 0.1f);
    box(-3.3f, 2.f, 0.1f, 3.5f);
    box(3.3f, 2.f, 0.1f, 3.5f);
    for (int r = 0; r < kPegRows; ++r)
      for (int c = 0; c < kPegCols; ++c) {
        b2BodyDef def;
        def.position.Set(PegX(r, c), PegY(r));
        b2CircleShape shape;
        shape.m_radius = 0.08f;
        world->CreateBody(&def)->CreateFixture(&shape, 1.f);
      }
    for (int i = 0; i < kBalls; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.bullet = true;
      def.angularDamping = 0.05f;
      def.position.Set(BallX(i), BallY(i));
      b2CircleShape shape;
      shape.m_radius = 0.1f;
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.density = 1.f / (b2_pi * 0.1f * 0.1f);  // mass 1, as the rigid bodies have
      fixture.friction = 0.4f;
      world->CreateBody(&def)->CreateFixture(&fixture);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world->Step(kStep, 8, 3);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(g_contacts);
}

BENCHMARK(BM_Physics2D_Simulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2D_Step)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("one second of 100 balls on a pegboard vs Box2D alone", "BM_Physics2D_Simulate", "BM_Box2D_Step");
  benchmark::Shutdown();
  return 0;
}
