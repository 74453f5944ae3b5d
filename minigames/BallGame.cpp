/*
 * Runs the pegboard: it polls input, releases balls, counts where they land and records their
 * paths. A ball goes from the pool through Spawn to activeBalls, its contacts and landing come in
 * from outside through the collision and score methods, and RecycleBall returns it to the pool
 * once it is below the pivot. While recording, ballTrajectories holds the open path of a ball by
 * instance id, and RecycleBall moves a finished, scored path to recordedTrajectories. A sweep is a
 * coroutine that releases balls across one outlet and starts the next pass itself until recording
 * stops.
 */
#include "minigames/BallGame.h"

#include <algorithm>

#include <fmt/format.h>

#include "minigames/BallCollisionDetector.h"
#include "minigames/ScoreArea.h"
#include "platform/engine/Application.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Rigidbody2D.h"
#include "platform/engine/Time.h"

using Engine::EngineLog;
using Engine::GameObject;
using Engine::Input;
using Engine::KeyCode;
using Engine::Ref;

// ballPrefab and initialPoolSize have to be set by now. Without a prefab the pool stays empty and
// SpawnBall does nothing.
void BallGame::Start() {
  Engine::Application::targetFrameRate = 60;
  Engine::QualitySettings::vSyncCount = 0;
  InitializeObjectPool();
}

// The balls are root objects of their own, so they go with the game that made them.
void BallGame::OnDestroy() {
  DestroyReplayBalls();
  for (auto* balls : {&activeBalls, &ballPool}) {
    for (auto& ball : *balls)
      if (ball) Engine::Object::Destroy(ball);
    balls->clear();
  }
}

void BallGame::Update() {
  if (Input::GetMouseButtonDown(1)) CalculateDropProbabilities();
  bool tapped = Input::touchCount() > 0 && Input::GetTouch(0).phase == Engine::TouchPhase::Began;
  // Clicks and Space are ignored while recording, so Space can neither start nor stop auto drop
  // until the recording ends.
  if ((Input::GetMouseButtonDown(0) || tapped) && !isRecording) SpawnBall();
  if (Input::GetKeyDown(KeyCode::Space) && !isRecording) ToggleAutoDrop();
  if (Input::GetKeyDown(KeyCode::R)) {
    // R asks for a save without force, which can be refused, and then recording goes on; F below
    // forces it.
    if (isRecording) StopRecording(false);
    else StartRecording();
  }
  if (Input::GetKeyDown(KeyCode::F) && isRecording) StopRecording(true);
  if (Input::GetKeyDown(KeyCode::P)) {
    if (isReplaying) StopReplay();
    else StartReplay();
  }
  if (Input::GetKeyDown(KeyCode::L)) LoadLatestTrajectoryFile();
  if (Input::GetKeyDown(KeyCode::I)) CheckTrajectoryData();
  for (int outlet = 0; outlet < 5; ++outlet) {
    // The digit codes are consecutive, so Alpha1 + 2 is Alpha3 and means outlet 2.
    if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + outlet))) {
      StartRecordingTraverseMode(outlet, 0);
      break;  // only the lowest digit of the frame acts
    }
  }
  // Recycling comes before sampling, so a ball that has just dropped below the pivot has its path
  // closed and gets no further sample.
  CheckAndRecycleBalls();
  if (isRecording) RecordBallTrajectories();
}

// ---- pool ----

void BallGame::InitializeObjectPool() {
  if (!ballPrefab) return;
  for (int32_t i = 0; i < initialPoolSize; ++i) {
    Ref<GameObject> ball = ballPrefab->Instantiate();
    if (!ball) continue;
    ball->SetActive(false);
    ballPool.push_back(ball);
  }
  EngineLog::LogDebug(fmt::format("对象池初始化完成，预创建了 {0} 个球体", initialPoolSize));
}

// Adds the detector on a ball's first use and finds it again on later ones. The back reference is
// written either way, since a detector without it ignores its contacts.
void BallGame::EnsureCollisionDetector(GameObject* ball) {
  if (!ball) return;
  auto* detector = ball->GetComponent<BallCollisionDetector>();
  if (!detector) detector = ball->AddComponent<BallCollisionDetector>().Get();
  if (detector) detector->ballGame = Ref<BallGame>(this);
}

// Takes from the front while RecycleBall appends at the back, so the ball that has rested longest
// goes first. An empty pool is no limit: a new ball is instantiated, and it joins the pool when
// recycled.
GameObject* BallGame::GetBallFromPool() {
  GameObject* ball = nullptr;
  while (!ball && !ballPool.empty()) {  // a pooled ball destroyed by someone else is skipped
    ball = ballPool.front().Get();
    ballPool.erase(ballPool.begin());
  }
  if (!ball && ballPrefab) ball = ballPrefab->Instantiate().Get();
  if (!ball) return nullptr;
  EnsureCollisionDetector(ball);
  if (auto* rb = ball->GetComponent<Engine::Rigidbody2D>()) rb->SetSharedMaterial(ballMaterial2D);
  // Switched on last, so the ball has its detector and its unscored material before it can touch
  // anything.
  ball->SetActive(true);
  return ball;
}

void BallGame::RecycleBall(GameObject* ball) {
  if (!ball) return;
  int64_t id = ball->GetInstanceID();
  if (isRecording) {
    auto it = ballTrajectories.find(id);
    if (it != ballTrajectories.end()) {
      auto score = ballScores.find(id);
      // A ball that landed nowhere has no score to file its path under: its path is dropped
      // rather than passed off as a landing in area 0.
      if (score != ballScores.end()) {
        BallTrajectory& path = it->second.path;
        path.score = score->second.first;
        path.scoreAreaIndex = score->second.second;
        // The category is tested only after the path is finished, and the score and area have to
        // be in place before that call.
        path.OnRecordFinished();
        if (path.category != TrajectoryCategory::Invalid) recordedTrajectories.push_back(std::move(path));
      }
      ballTrajectories.erase(it);
      ballScores.erase(id);
    }
  }
  // Empty refs are swept out along with this ball, so the list can shrink by more than one.
  activeBalls.erase(std::remove_if(activeBalls.begin(), activeBalls.end(),
                                   [&](const Ref<GameObject>& b) { return !b || b.Get() == ball; }),
                    activeBalls.end());
  // Spawn adds an impulse to whatever speed the body has, so leftover motion would carry over into
  // the next drop.
  if (auto* rb = ball->GetComponent<Engine::Rigidbody2D>()) {
    rb->SetVelocity({0.f, 0.f});
    rb->SetAngularVelocity(0.f);
  }
  ball->SetActive(false);
  ballPool.push_back(Ref<GameObject>(ball));
}

void BallGame::CheckAndRecycleBalls() {
  GameObject* p = pivot.Get();
  if (!p) return;
  float limit = p->transform()->position().y;
  // Walks backward because RecycleBall erases from this list. It may also remove empty refs: if
  // five entries shrink to two at i = 4, the bounds test skips 3 and 2 and the walk resumes at 1.
  for (size_t i = activeBalls.size(); i-- > 0;) {
    if (i >= activeBalls.size()) continue;
    GameObject* ball = activeBalls[i].Get();
    if (ball && ball->transform()->position().y < limit) RecycleBall(ball);
  }
}

void BallGame::ClearAllBalls() {
  // Iterates over a copy, since RecycleBall changes activeBalls during the loop. Empty refs are
  // passed as null and ignored there.
  std::vector<Ref<GameObject>> balls = activeBalls;
  for (auto& ball : balls) RecycleBall(ball.Get());
}

// ---- release ----

void BallGame::SpawnBall() {
  if (root.empty() || !ballPrefab) return;
  // Spawn indexes root without a range check, so this relies on Range leaving out its upper bound:
  // three outlets give 0 to 2.
  int32_t outlet = Engine::Random::Range(0, static_cast<int>(root.size()));
  // An empty range means no offset, and a single entry means that fixed offset.
  float low = posOffsetXRange.size() > 0 ? posOffsetXRange[0] : 0.f;
  float high = posOffsetXRange.size() > 1 ? posOffsetXRange[1] : low;
  float offset = Engine::Random::Range(low, high);
  Spawn(outlet, offset, true);
}

void BallGame::SpawnBallAtPosition(int32_t rootIndex, float offsetX) {
  if (rootIndex < 0 || rootIndex >= static_cast<int32_t>(root.size())) {
    EngineLog::LogError(fmt::format("无效的出球口索引: {0}", rootIndex));
    return;
  }
  if (!root[rootIndex]) {
    EngineLog::LogError(fmt::format("出球口 {0} 为空", rootIndex));
    return;
  }
  Spawn(rootIndex, offsetX, false);
}

void BallGame::Spawn(int32_t rootIndex, float offsetX, bool outletRotation) {
  GameObject* outlet = root[rootIndex].Get();
  if (!outlet) {  // a random pick of an outlet that is gone
    EngineLog::LogError(fmt::format("出球口 {0} 为空", rootIndex));
    return;
  }
  GameObject* ball = GetBallFromPool();
  if (!ball) {
    EngineLog::LogWarning("对象池中没有可用的球");
    return;
  }
  Engine::Vector3 position = outlet->transform()->position() + Engine::Vector3(offsetX, 0.f, 0.f);
  if (outletRotation) ball->transform()->SetPositionAndRotation(position, outlet->transform()->rotation());
  else ball->transform()->SetPosition(position);
  // An impulse changes speed by force over mass, so with the board's mass of 1 an initForce of 2
  // sends the ball down at 2 units a second.
  if (auto* rb = ball->GetComponent<Engine::Rigidbody2D>())
    rb->AddForce(Engine::Vector2(0.f, -1.f) * initForce, Engine::ForceMode2D::Impulse);
  if (isRecording) InitializeBallTrajectory(ball, rootIndex, position);
  activeBalls.push_back(Ref<GameObject>(ball));
  ++ballCount;
}

// Opens the path with the release point as its first sample. pz holds the ball's rotation about z,
// not a depth. A pooled ball keeps its instance id from drop to drop, so the assignment replaces
// an older entry of the same ball.
bool BallGame::InitializeBallTrajectory(GameObject* ball, int32_t rootIndex, Engine::Vector3 position) {
  Recording r{Ref<GameObject>(ball), {}};
  r.path.index = rootIndex;
  r.path.px.push_back(position.x);
  r.path.py.push_back(position.y);
  r.path.pz.push_back(ball->transform()->eulerAngles().z);
  ballTrajectories[ball->GetInstanceID()] = std::move(r);
  return true;
}

// ---- contacts and landing ----

BallTrajectory* BallGame::PathOf(GameObject* ball) {
  // Null outside a recording, or for a ball released before it began; the contact methods then
  // record nothing. The pointer is good only until the entry is erased by RecycleBall or a clear.
  if (!isRecording || !ball) return nullptr;
  auto it = ballTrajectories.find(ball->GetInstanceID());
  return it == ballTrajectories.end() ? nullptr : &it->second.path;
}

void BallGame::OnBallCollision(GameObject* ball, GameObject* other) {
  BallTrajectory* path = PathOf(ball);
  if (!path || !other) return;
  if (other->name == "Circle1") path->circle1Collisions.push_back(path->CurrentSampleIndex());
  else if (other->name == "Circle2") path->circle2Collisions.push_back(path->CurrentSampleIndex());
}

void BallGame::RecordBallCollision(GameObject* ball, GameObject* other) {
  BallTrajectory* path = PathOf(ball);
  if (!path || !other) return;
  int32_t sample = path->CurrentSampleIndex();
  // Takes pegs, walls and floor alike, so a peg contact is listed here and in its own peg list. A
  // later floor contact overwrites bottomFrame, and colliderKey joins the names in contact order,
  // such as "Circle1Circle2bottom".
  path->collisionFrames.push_back(sample);
  if (other->name == "bottom") path->bottomFrame = sample;
  path->colliderKey += other->name;
}

// Pushes the ball away from the peg along the line between their centers, recording or not. An
// offset of (0.108, 0.144) becomes the direction (0.6, 0.8), and a collisionForce of 2 makes the
// impulse (1.2, 1.6).
void BallGame::OnCollisionAddForce(GameObject* ball, GameObject* peg) {
  auto* rb = ball ? ball->GetComponent<Engine::Rigidbody2D>() : nullptr;
  if (!rb) return;
  auto* ballCollider = ball->GetComponent<Engine::Collider2D>();
  auto* pegCollider = peg ? peg->GetComponent<Engine::Collider2D>() : nullptr;
  Engine::Vector2 direction;
  if (ballCollider && pegCollider) {
    Engine::Vector3 d = ballCollider->bounds().center - pegCollider->bounds().center;
    direction = Engine::Vector2(d.x, d.y).normalized();
  }
  // With a collider missing or the centers coinciding there is no direction to use, so a random
  // one stands in.
  if (direction.sqrMagnitude() < 1e-4f) direction = Engine::Random::insideUnitCircle().normalized();
  rb->AddForce(direction * collisionForce, Engine::ForceMode2D::Impulse);
}

// Counts by score value, not by area: landings in the board's two areas worth 20 end up in one
// entry.
void BallGame::AddScore(int32_t score, int32_t /*index*/) {
  for (auto& [value, count] : ballInfo)
    if (value == score) {
      ++count;
      return;
    }
  ballInfo.emplace_back(score, 1);
}

void BallGame::SetBallScore(GameObject* ball, const ScoreArea& area) {
  if (!ball) return;
  // Stored even when not recording; StartRecording clears these, so an old landing cannot score a
  // new path. A second landing replaces the first.
  ballScores[ball->GetInstanceID()] = {area.score, area.index};
  if (BallTrajectory* path = PathOf(ball)) path->scoreAreaFrame = path->CurrentSampleIndex();
  if (auto* rb = ball->GetComponent<Engine::Rigidbody2D>()) {
    rb->SetSharedMaterial(scoredballMaterial2D);
    // Drops the sideways speed and keeps the fall, so the ball goes straight down from where it
    // scored.
    rb->SetVelocity({0.f, rb->velocity().y});
  }
}

// ---- sampling and statistics ----

void BallGame::RecordBallTrajectories() {
  // Frame times are floats: two 60 fps frames often sum to a hair under the interval, so a
  // sample is due within a small slack, and the next one is timed from when this one was due
  // (from now after a gap longer than two intervals, such as the first sample).
  constexpr float kSlack = 1e-4f;
  const float elapsed = Engine::Time::time - lastRecordTime;
  if (elapsed + kSlack < recordInterval) return;
  // With an interval of 0.1 and the last sample at 1.0, a frame at 1.11 sets 1.1, so lateness does
  // not add up. A frame at 1.35 is past two intervals and sets 1.35, which avoids a burst of
  // catch-up samples.
  lastRecordTime = elapsed < 2.f * recordInterval ? lastRecordTime + recordInterval : Engine::Time::time;
  for (auto& [id, r] : ballTrajectories) {
    GameObject* ball = r.ball.Get();
    if (!ball || !ball->activeInHierarchy()) continue;
    Engine::Vector3 p = ball->transform()->position();
    r.path.px.push_back(p.x);
    r.path.py.push_back(p.y);
    r.path.pz.push_back(ball->transform()->eulerAngles().z);
  }
}

// Shares are of landings, not of points: counts of 1, 1 and 2 print 25, 25 and 50 percent.
void BallGame::CalculateDropProbabilities() {
  if (ballInfo.empty()) {
    EngineLog::LogDebug("没有球体信息，无法计算概率");
    return;
  }
  int64_t total = 0;
  for (auto& [value, count] : ballInfo) total += count;
  if (total == 0) {
    EngineLog::LogDebug("总分为0，无法计算概率");
    return;
  }
  EngineLog::LogDebug("=== 各区域掉落概率 ===");
  for (auto& [value, count] : ballInfo)
    EngineLog::LogDebug(fmt::format("区域 {0}: {1:.2f}%", value, static_cast<double>(count) / static_cast<double>(total) * 100.0));
  EngineLog::LogDebug("=====================");
}

// ---- auto drop ----

void BallGame::ToggleAutoDrop() {
  // The flag changes before the coroutine starts, because the loop in AutoDropCoroutine tests it
  // on entry.
  isAutoDropping = !isAutoDropping;
  if (!isAutoDropping) {
    if (autoDropCoroutine) StopCoroutine(autoDropCoroutine);
    autoDropCoroutine = {};
    EngineLog::LogDebug("停止自动生成球体");
  } else {
    autoDropCoroutine = StartCoroutine(AutoDropCoroutine());
    EngineLog::LogDebug("开始自动生成球体");
  }
}

Engine::Routine BallGame::AutoDropCoroutine() {
  while (isAutoDropping) {
    SpawnBall();
    co_yield Engine::WaitForSeconds(autoDropDelay);
  }
}

// ---- recording and sweep ----

void BallGame::StartRecording() {
  // Balls already in flight have no entry in ballTrajectories and stay unrecorded, since Spawn
  // opens a path only at release. Earlier finished paths are dropped here, not when recording
  // stops.
  isRecording = true;
  ballTrajectories.clear();
  ballScores.clear();
  recordedTrajectories.clear();
  EngineLog::LogDebug("开始记录球体轨迹");
}

void BallGame::StopRecording(bool forceSave) {
  // A refused save leaves recording on with its data intact. After a successful one, the open
  // paths of balls still falling are discarded.
  if (!SaveTrajectoriesToJson(forceSave)) return;
  isRecording = false;
  ballTrajectories.clear();
  ballScores.clear();
}

void BallGame::StartRecordingTraverseMode(int32_t rootIndex, int32_t index) {
  // Works as a toggle: during a recording the call ends it, whichever outlet was asked for.
  if (isRecording) {
    StopTraverseMode();
    StopRecording(true);
    return;
  }
  StartRecording();
  traverseIndex = index;
  traverseRootIndex = rootIndex;
  StartTraverseMode(rootIndex, index);
}

void BallGame::StartTraverseMode(int32_t rootIndex, int32_t index) {
  if (rootIndex < 0 || rootIndex >= static_cast<int32_t>(root.size())) {
    EngineLog::LogError(fmt::format("无效的出球口索引: {0}", rootIndex));
    return;
  }
  if (index < 0 || index >= static_cast<int32_t>(traverseInfos.size())) {
    EngineLog::LogError(fmt::format("遍历信息列表索引超出范围: {0}", index));
    return;
  }
  // A pass with no position would end at once and start the next one within the same call.
  if (divCount <= 0) {
    EngineLog::LogError(fmt::format("遍历模式没有出球位置: {0}", divCount));
    return;
  }
  // The state is set before the coroutine starts, because its loop tests isTraverseMode and reads
  // the position index straight away.
  isTraverseMode = true;
  currentTraverseRootIndex = rootIndex;
  currentTraversePositionIndex = 0;
  // These overwrite the general forces, and StopTraverseMode does not put the old values back, so
  // later single drops use them too.
  initForce = static_cast<float>(traverseInfos[index].initForce);
  collisionForce = static_cast<float>(traverseInfos[index].collisionForce);
  traverseCoroutine = StartCoroutine(TraverseCoroutine());
  EngineLog::LogDebug(fmt::format("开始遍历模式 - 出球口 {0} 初始速度 {1} 碰撞速度 {2}", rootIndex + 1, initForce, collisionForce));
}

void BallGame::StopTraverseMode() {
  if (!isTraverseMode) return;
  isTraverseMode = false;
  if (traverseCoroutine) StopCoroutine(traverseCoroutine);
  traverseCoroutine = {};
  EngineLog::LogDebug("停止遍历模式");
}

Engine::Routine BallGame::TraverseCoroutine() {
  float startX = posOffsetXRange.size() > 0 ? posOffsetXRange[0] : 0.f;
  float endX = posOffsetXRange.size() > 1 ? posOffsetXRange[1] : startX;
  // Divides by the count, so the far end is not reached: -0.1 to 0.1 in 30 steps moves about
  // 0.0067 a ball, and the last ball is released at about 0.093.
  float step = (endX - startX) / static_cast<float>(divCount);
  while (isTraverseMode) {
    if (currentTraversePositionIndex < divCount) {
      SpawnBallAtPosition(currentTraverseRootIndex, startX + step * static_cast<float>(currentTraversePositionIndex));
      ++currentTraversePositionIndex;
      co_yield Engine::WaitForSeconds(traverseDelay);
      continue;
    }
    EngineLog::LogDebug(fmt::format("遍历模式完成 - 出球口 {0}, 共生成 {1} 个球", currentTraverseRootIndex + 1,
                               currentTraversePositionIndex));
    // This routine is the sweep being stopped: forget it first, so stopping does not end it
    // before the next pass is under way.
    traverseCoroutine = {};
    StopTraverseMode();
    CheckTrajectoryData();
    if (isRecording && !traverseInfos.empty()) {
      // Wraps around, so two entries run as 0, 1, 0 and on until the recording ends. The next pass
      // gets a coroutine of its own, and this one returns.
      traverseIndex = (traverseIndex + 1) % static_cast<int32_t>(traverseInfos.size());
      StartTraverseMode(traverseRootIndex, traverseIndex);
    }
    co_return;
  }
}
