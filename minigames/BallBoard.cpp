/*
 * Builds a pegboard and a water-sort bottle out of plain engine objects, then plays a scripted
 * session on them by writing key and mouse states into the engine's input. Create seeds the random
 * source, puts both under one root and stores refs to them; Start then runs Session. Session does
 * not call the drop or sweep methods itself: it holds a key across a frame and BallGame::Update
 * reacts, so the yields between press and release are what make the input visible. TiltBottle runs
 * beside it, and finished is set only after both are through.
 */
#include "minigames/BallBoard.h"

#include <filesystem>

#include <fmt/format.h>

#include "minigames/BallCollisionDetector.h"
#include "minigames/ScoreArea.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoxCollider2D.h"
#include "platform/engine/CircleCollider2D.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Physics2D.h"
#include "platform/engine/Random.h"
#include "platform/engine/SpriteRenderer.h"

using Engine::EngineLog;
using Engine::GameObject;
using Engine::Ref;
using Engine::Vector3;

namespace {

constexpr int kBallLayer = 8;
// A ball is 0.2 across. Pegs of radius 0.08 set 0.6 apart leave gaps of 0.44 in a row, so it fits
// between two of them; check the peg and wall numbers in BuildBoard when changing this.
constexpr float kBallRadius = 0.1f;

GameObject* Child(GameObject& parent, const std::string& name, Vector3 position) {
  Ref<GameObject> go = GameObject::Create(name);
  go->transform()->SetParent(parent.transform(), false);
  go->transform()->SetPosition(position);
  return go.Get();
}

// A trigger box reports overlaps without blocking, so balls fall through the score areas to the
// floor.
GameObject* Box(GameObject& parent, const std::string& name, Vector3 center, Engine::Vector2 size, bool trigger = false) {
  GameObject* go = Child(parent, name, center);
  auto box = go->AddComponent<Engine::BoxCollider2D>();
  box->size = size;
  box->isTrigger = trigger;
  return go;
}

std::shared_ptr<Engine::GameObjectTemplate> BallTemplate() {
  Engine::GameObjectTemplate::Node node;
  node.name = "Ball";
  node.layer = kBallLayer;
  // Components are listed by type name, so RegisterMiniGameComponents has to run before an
  // instance is made. BallCollisionDetector is left out; BallGame::EnsureCollisionDetector adds it
  // when a ball is taken from the pool.
  node.components.push_back({"Rigidbody2D", true, {{"collisionDetectionMode", "Continuous"}, {"mass", 1.0}}});
  node.components.push_back({"CircleCollider2D", true, {{"radius", kBallRadius}}});
  return Engine::GameObjectTemplate::FromNode(std::move(node));
}

// With no body or collider, the physics neither moves this object nor lets other balls bump into
// it.
std::shared_ptr<Engine::GameObjectTemplate> ReplayBallTemplate() {
  Engine::GameObjectTemplate::Node node;
  node.name = "ReplayBall";
  return Engine::GameObjectTemplate::FromNode(std::move(node));
}

// One frame with the key (or mouse button) down, then up again.
void Press(Engine::KeyCode key, bool down) {
  // The mouse buttons form one run of key codes, and the distance from Mouse0 is the button
  // number: Mouse1 gives 1, the button BallGame::Update reads for the statistics.
  if (key >= Engine::KeyCode::Mouse0 && key <= Engine::KeyCode::Mouse6)
    Engine::Input::SetMouseButton(static_cast<int>(key) - static_cast<int>(Engine::KeyCode::Mouse0), down);
  else
    Engine::Input::SetKey(key, down);
}

}  // namespace

// Runs more than once, since BuildBoard, BuildBottle and RegisterBallBoardLua call it, so anything
// added here has to tolerate being repeated.
void RegisterMiniGameComponents() {
  Engine::Physics2D::RegisterComponents();
  Engine::ComponentRegistry::Register<BallGame>("BallGame");
  Engine::ComponentRegistry::Register<BallCollisionDetector>("BallCollisionDetector");
  Engine::ComponentRegistry::Register<ScoreArea>("ScoreArea");
  Engine::ComponentRegistry::Register<WaterSortLiquidTest>("WaterSortLiquidTest");
  Engine::ComponentRegistry::Register<BallBoard>("BallBoard");
}

BallGame* BallBoard::BuildBoard(GameObject& parent) {
  RegisterMiniGameComponents();
  // The layer is named only if no layer is called "ball" yet, so an existing setup is kept.
  if (Engine::LayerMask::NameToLayer("ball") < 0) Engine::LayerMask::SetLayerName(kBallLayer, "ball");
  GameObject* host = Child(parent, "BallGame", Vector3());
  BallGame* game = host->AddComponent<BallGame>().Get();

  // The outlets sit at x -0.75, -0.15 and 0.45; their place in root is the outlet index that the
  // digit keys and the recorded paths use.
  for (int i = 0; i < 3; ++i) game->root.push_back(Ref<GameObject>(Child(parent, fmt::format("Outlet{}", i), Vector3(-0.75f + 0.6f * i, 3.f))));
  // Staggered rows of pegs; those on the left are "Circle1", those on the right "Circle2".
  for (int row = 0; row < 3; ++row) {
    float y = 2.2f - 0.6f * row;
    float shift = row % 2 ? 0.3f : 0.f;
    for (int col = 0; col < 5; ++col) {
      float x = -1.2f + shift + 0.6f * col;
      // The odd row is shifted by 0.3, so its last peg would be at -1.2 + 0.3 + 2.4 = 1.5 and run
      // into the right wall, whose inner face is at 1.55. It is left out, and that row has four
      // pegs.
      if (x > 1.35f) continue;
      // BallCollisionDetector and BallGame compare these names, so a renamed peg loses its kick
      // and its count. A peg at x 0 belongs to the right.
      GameObject* peg = Child(parent, x < 0.f ? "Circle1" : "Circle2", Vector3(x, y));
      auto circle = peg->AddComponent<Engine::CircleCollider2D>();
      circle->radius = 0.08f;
    }
  }
  Box(parent, "WallRight", Vector3(1.6f, 1.5f), {0.1f, 5.f});
  // The lower end is at 1.6 - 2.2 = -0.6 and the floor's top at -0.95, which leaves a gap of 0.35
  // for a ball 0.2 across.
  Box(parent, "WallLeft", Vector3(-1.6f, 1.6f), {0.1f, 4.4f});  // ends above the floor: rolled balls leave there
  Box(parent, "bottom", Vector3(0.f, -1.f), {3.2f, 0.1f});
  for (int i = 0; i < 5; ++i) {
    // This board's own area: a scene-wide search would find another board's first.
    GameObject* area = Box(parent, fmt::format("ScoreArea{}", i), Vector3(-1.2f + 0.6f * i, -0.4f), {0.6f, 0.5f}, true);
    auto score = area->AddComponent<ScoreArea>();
    // From left to right this gives 10, 20, 50, 20, 10. Two areas can share a score, so the index
    // is what tells them apart; requiredScores below lists the same three values.
    score->score = i < 2 ? 10 * (i + 1) : i == 2 ? 50 : 10 * (5 - i);
    score->index = i;
    score->ballGame = Ref<BallGame>(game);
  }
  // CheckAndRecycleBalls takes back balls that drop below this height, which they reach after
  // rolling off the floor's left end.
  game->pivot = Ref<GameObject>(Child(parent, "Pivot", Vector3(0.f, -2.5f)));
  game->ballPrefab = BallTemplate();
  game->replayBallPrefab = ReplayBallTemplate();
  game->posOffsetXRange = {-0.1f, 0.1f};
  game->initialPoolSize = 20;
  // A pass of 3 s: longer than the sample's recording, which the player ends before the pass's
  // completeness check (it asks for every class of path at every score) would complain.
  game->divCount = 30;
  game->traverseDelay = 0.1f;
  game->traverseInfos = {{1, 1}, {2, 1}};
  game->collisionForce = 1.f;
  // A released ball carries the first material; SetBallScore swaps in the second on landing, and
  // GetBallFromPool restores the first.
  game->ballMaterial2D = std::make_shared<Engine::PhysicsMaterial2D>(0.2f, 0.4f);
  game->scoredballMaterial2D = std::make_shared<Engine::PhysicsMaterial2D>(0.6f, 0.f);
  game->requiredScores = {10, 20, 50};
  return game;
}

WaterSortLiquidTest* BallBoard::BuildBottle(GameObject& parent) {
  RegisterMiniGameComponents();
  GameObject* bottle = Child(parent, "Bottle", Vector3(3.f, 0.f));
  bottle->SetActive(false);  // fields first, then the copy of the material as it wakes
  GameObject* liquid = Child(*bottle, "Liquid", Vector3(3.f, 0.f));
  liquid->AddComponent<Engine::SpriteRenderer>();
  auto component = bottle->AddComponent<WaterSortLiquidTest>();
  component->liquidSourceMaterial = std::make_shared<Engine::Material>("Custom/WaterSortLiquid");
  component->liquidSourceMaterial->name = "WaterSortLiquid";
  bottle->SetActive(true);
  return component.Get();
}

// Outlet picks, offsets and fallback kick directions draw on the seeded source. The cast lets
// negative seeds through: -1 becomes 4294967295. Both refs have to be set before Session starts,
// because it ends at once on an empty game and leaves finished false.
BallBoard* BallBoard::Create(int32_t seed) {
  Engine::Random::InitState(static_cast<uint32_t>(seed));
  Ref<GameObject> root = GameObject::Create("BallBoard");
  BallBoard* board = root->AddComponent<BallBoard>().Get();
  board->game = Ref<BallGame>(BuildBoard(*root));
  board->bottle = Ref<WaterSortLiquidTest>(BuildBottle(*root));
  EngineLog::Log("BallBoard: pegboard and bottle ready");
  return board;
}

void BallBoard::Start() { StartCoroutine(Session()); }

Engine::Routine BallBoard::Session() {
  auto press = [](Engine::KeyCode key) { Press(key, true); };
  auto release = [](Engine::KeyCode key) { Press(key, false); };
  BallGame* g = game.Get();
  if (!g) co_return;
  // The sandbox asks for 60 frames a second when it starts; inside the sample the game owns the
  // frame rate, so it gets its own back before the next frame.
  int frameRate = Engine::Application::targetFrameRate;
  int vSync = Engine::QualitySettings::vSyncCount;
  co_yield Engine::WaitForEndOfFrame{};
  Engine::Application::targetFrameRate = frameRate;
  Engine::QualitySettings::vSyncCount = vSync;
  // Runs alongside the steps below; the handle is kept so the end of the session can wait for it.
  Engine::Coroutine tilt = StartCoroutine(TiltBottle());

  // Free balls: not recorded, counted in the statistics.
  for (int i = 0; i < 3; ++i) {
    press(Engine::KeyCode::Mouse0);
    co_yield nullptr;
    release(Engine::KeyCode::Mouse0);
    co_yield Engine::WaitForSeconds(0.1f);
  }
  // A recorded sweep over outlet 0, ended by the player and saved with force: the paths of the
  // balls that are down by then.
  press(Engine::KeyCode::Alpha1);
  co_yield nullptr;
  release(Engine::KeyCode::Alpha1);
  // At one ball per 0.1 s this covers about 25 of the 30 positions, so the second press of the key
  // finds the recording still on and ends it instead of starting a new sweep.
  co_yield Engine::WaitForSeconds(2.5f);
  press(Engine::KeyCode::Alpha1);
  co_yield nullptr;
  release(Engine::KeyCode::Alpha1);
  co_yield nullptr;
  // The game may have been destroyed during the waits, so the ref is tested again before the plain
  // pointer g is used.
  if (!game) co_return;
  EngineLog::Log(fmt::format("BallBoard: {0} balls released, {1} paths saved", g->ballCount, g->recordedTrajectories.size()));
  press(Engine::KeyCode::Mouse1);
  press(Engine::KeyCode::L);
  co_yield nullptr;
  release(Engine::KeyCode::Mouse1);
  release(Engine::KeyCode::L);
  co_yield nullptr;
  if (!game) co_return;

  // Replay the first file of the newest save.
  std::string replayFile;
  // With an error code passed in, a missing save folder yields an empty iteration instead of an
  // exception, and the session goes on to the warning below.
  std::error_code ec;
  std::filesystem::path newest;
  for (auto& e : std::filesystem::directory_iterator(BallGame::TrajectoryBasePath(), ec))
    if (e.is_directory() && (newest.empty() || e.last_write_time() > std::filesystem::last_write_time(newest))) newest = e.path();
  // Directory iteration has no fixed order, so keeping the smallest path string makes the pick
  // repeatable. The comparison is by character: "10.json" comes before "2.json".
  if (!newest.empty())
    for (auto& e : std::filesystem::recursive_directory_iterator(newest, ec))
      if (e.is_regular_file() && e.path().extension() == ".json" && (replayFile.empty() || e.path().string() < replayFile))
        replayFile = e.path().string();
  if (!replayFile.empty()) {
    g->LoadAndReplaySingleFile(replayFile);
    // If the load started no replay, this is true at the first test and the wait ends.
    auto replaying = [g] { return !g->isReplaying; };
    co_yield Engine::WaitUntil(replaying);
  } else {
    EngineLog::LogWarning("BallBoard: no saved path to replay");
  }
  co_yield tilt;
  EngineLog::Log("BallBoard: session done");
  finished = true;
}

Engine::Routine BallBoard::TiltBottle() {
  WaterSortLiquidTest* b = bottle.Get();
  if (!b) co_return;
  // From upright to past the end of the pour, logging at a few angles.
  for (int step = 0; step <= 30; ++step) {
    float angle = -5.f * static_cast<float>(step);
    if (!bottle) co_return;
    b->transform()->SetEulerAngles(Vector3(0.f, 0.f, angle));
    // Applied before the log below, so the material values read there belong to this angle.
    b->Apply();
    if (step % 6 == 0) {
      auto& m = *b->clonedLiquidMaterial();
      Engine::Vector4 f = m.GetVector(WaterSortLiquidTest::LayerFracId);
      // Adding 0.f turns a negative zero into a plain one, so the pour prints as 0.00 and not
      // -0.00.
      EngineLog::LogDebug(fmt::format("BallBoard: bottle at {0:.1f} degrees: pour {1:.2f}, layers ({2:.2f}, {3:.2f}, {4:.2f}, {5:.2f}), fill {6:.2f}, tilt {7:.1f}",
                                 b->LastSampledAngleDeg(), b->LastPourProgress() + 0.f, f.x, f.y, f.z, f.w,
                                 m.GetFloat(WaterSortLiquidTest::LiquidFillId), m.GetFloat(WaterSortLiquidTest::LiquidTiltAngleId)));
    }
    co_yield Engine::WaitForSeconds(0.05f);
  }
}
