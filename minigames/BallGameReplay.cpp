// The replay side of BallGame: a saved path played back on a replay ball without physics, one
// step of 1/60 s per half sample, reporting the recorded peg hits as it passes them.
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "minigames/BallGame.h"
#include "minigames/CompressedTrajectory.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"

using Engine::EngineLog;
using Engine::GameObject;
using Engine::Ref;

namespace {

// Two steps last 1/30 s, the initial value of recordInterval, so a path sampled at that rate plays
// at its recorded speed.
constexpr float kReplayStep = 1.f / 60.f;

// Here z is the rotation in degrees, as in BallTrajectory::pz, not a depth; the depth is set to 0.
void Pose(GameObject& ball, float x, float y, float z) {
  ball.transform()->SetPositionAndRotation(Engine::Vector3(x, y, 0.f), Engine::Quaternion::Euler(0.f, 0.f, z));
}

// An inactive ball, or one under an inactive parent, counts as gone, which ends its replay early.
bool Alive(const Ref<GameObject>& ball) { return ball && ball->activeInHierarchy(); }

bool Holds(const std::vector<int32_t>& list, int32_t i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// Both lists are searched, so a sample with hits on both kinds of peg logs two lines, while an
// index repeated within one list logs one.
void ReportHits(const BallTrajectory& path, int32_t i) {
  if (Holds(path.circle1Collisions, i)) EngineLog::LogDebug(fmt::format("回放碰撞: 球体在第 {0} 帧与 Circle1 发生碰撞", i));
  if (Holds(path.circle2Collisions, i)) EngineLog::LogDebug(fmt::format("回放碰撞: 球体在第 {0} 帧与 Circle2 发生碰撞", i));
}

}  // namespace

void BallGame::StartReplay() {
  ClearAllBalls();
  HandleReplay();
}

void BallGame::HandleReplay() { EngineLog::LogWarning("文件选择器仅在编辑器中可用，请使用默认回放逻辑"); }

void BallGame::StopReplay() {
  // Stopping a replay ends it: its routine stops and its ball goes.
  for (auto& routine : replayCoroutines)
    if (routine.IsRunning()) StopCoroutine(routine);
  replayCoroutines.clear();
  // A stopped routine never reaches its own Destroy call, so the balls must be removed here, after
  // no routine can move them any more.
  DestroyReplayBalls();
  isReplaying = false;
  ClearAllBalls();
  EngineLog::LogDebug("停止回放");
}

void BallGame::DestroyReplayBalls() {
  for (auto& ball : replayBalls)
    if (ball) Engine::Object::Destroy(ball);
  replayBalls.clear();
}

// Everything that can fail is checked before playback starts, so a bad file or missing prefab
// leaves isReplaying and the running replays alone. The path goes straight to the replay and is
// not added to recordedTrajectories.
void BallGame::LoadAndReplaySingleFile(const std::string& filePath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) {
    EngineLog::LogError("文件不存在: " + filePath);
    return;
  }
  std::string error;
  auto record = CompressedTrajectory::ReadFile(filePath, error);
  if (!record) {
    EngineLog::LogError("加载轨迹文件失败: " + error);
    return;
  }
  BallTrajectory path = record->ToTrajectory(0);
  if (path.px.empty()) {
    EngineLog::LogError("加载轨迹文件失败: the path has no positions");
    return;
  }
  if (!replayBallPrefab) {
    EngineLog::LogError("replayBallPrefab 未设置，无法创建回放球体");
    return;
  }
  Ref<GameObject> ball = replayBallPrefab->Instantiate();
  if (!ball) {
    EngineLog::LogError("加载轨迹文件失败: the replay ball could not be made");
    return;
  }
  // Placed at once, because the routine first waits a step before it sets a pose; until then the
  // ball would stand where the prefab put it.
  Pose(*ball, path.px[0], path.py[0], path.pz[0]);
  EngineLog::LogDebug(fmt::format("回放球体位置: ({0:.2f}, {1:.2f}), 旋转: {2:.2f}", path.px[0], path.py[0], path.pz[0]));
  EngineLog::LogDebug("回放文件: " + filePath);
  isReplaying = true;
  // Entries of balls that are gone are dropped before each addition, so the list does not grow
  // with every replay; the routines below are pruned likewise.
  replayBalls.erase(std::remove_if(replayBalls.begin(), replayBalls.end(), [](const Ref<GameObject>& b) { return !b; }),
                    replayBalls.end());
  replayBalls.push_back(ball);
  replayCoroutines.erase(std::remove_if(replayCoroutines.begin(), replayCoroutines.end(),
                                        [](const Engine::Coroutine& c) { return !c.IsRunning(); }),
                         replayCoroutines.end());
  Engine::Coroutine routine = StartCoroutine(ReplayBallTrajectory(ball, std::move(path)));
  if (routine) replayCoroutines.push_back(routine);
}

// Ball and path are taken by value because the routine outlives the call that starts it: its own
// copies last across the waits, where references could dangle.
Engine::Routine BallGame::ReplayBallTrajectory(Ref<GameObject> ball, BallTrajectory path) {
  // py and pz are read at the indices of px, so each must be at least as long.
  if (path.px.empty() || path.py.size() < path.px.size() || path.pz.size() < path.px.size()) {
    EngineLog::LogError("轨迹数据无效，无法回放");
    if (ball) Engine::Object::Destroy(ball);
    isReplaying = false;
    co_return;
  }
  EngineLog::LogDebug(fmt::format("开始回放轨迹，位置数量: {0}, 旋转数量: {1}, 碰撞1: {2}, 碰撞2: {3}", path.px.size(), path.pz.size(),
                             path.circle1Collisions.size(), path.circle2Collisions.size()));
  auto count = static_cast<int32_t>(path.px.size());
  // A single sample has no successor to move towards and the loop below would not run, so it is
  // shown for one step.
  if (count == 1) {
    if (Alive(ball)) {
      Pose(*ball, path.px[0], path.py[0], path.pz[0]);
      co_yield Engine::WaitForSeconds(kReplayStep);
    }
    if (ball) Engine::Object::Destroy(ball);
    isReplaying = false;
    co_return;
  }
  for (int32_t i = 0; i + 1 < count && Alive(ball); ++i) {
    ReportHits(path, i);
    // Each pair of samples takes two steps, posing the ball at sample i and then at i + 1. Three
    // samples give the poses 0, 1, 1, 2 over four steps, or two intervals of 1/30 s.
    for (float t : {0.f, 1.f}) {
      float x = Engine::Mathf::LerpUnclamped(path.px[i], path.px[i + 1], t);
      float y = Engine::Mathf::LerpUnclamped(path.py[i], path.py[i + 1], t);
      float z = Engine::Mathf::LerpUnclamped(path.pz[i], path.pz[i + 1], t);
      co_yield Engine::WaitForSeconds(kReplayStep);
      // The ball may have been destroyed or switched off during the wait, so it is tested again
      // before use.
      if (Alive(ball)) Pose(*ball, x, y, z);
    }
  }
  // The loop reports hits only up to sample count - 2; the last sample's hits are reported here.
  if (Alive(ball)) {
    ReportHits(path, count - 1);
    Pose(*ball, path.px[count - 1], path.py[count - 1], path.pz[count - 1]);
    co_yield Engine::WaitForSeconds(kReplayStep);
  }
  if (ball) Engine::Object::Destroy(ball);
  EngineLog::LogDebug("轨迹回放完成");
  isReplaying = false;
}
