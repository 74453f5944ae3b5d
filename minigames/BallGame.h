#pragma once
// The ball-drop sandbox: balls fall from outlets at the top of a pegboard under 2D physics,
// bounce off pegs ("Circle1", "Circle2"), land in score areas and are recycled once below the
// pivot's height. While recording, every ball's position and rotation is sampled at a fixed
// interval with its peg hits and landing; finished paths are classified by their peg hits and
// saved as trajectory files (one JSON file per path in a tree by outlet, class and score), which
// can be loaded again and replayed on a replay ball without physics.
//
// The keyboard, mouse and touch screen drive it (see Update). Messages go to the engine log. The
// companions BallCollisionDetector (on each ball) and ScoreArea (on each landing zone) report
// contacts, which the 2D physics delivers after its step. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "minigames/BallTrajectory.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/PhysicsMaterial2D.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

class ScoreArea;

class BallGame : public Engine::Component {
 public:
  // Settings (scene data).
  std::vector<Engine::Ref<Engine::GameObject>> root;  // the outlets, by outlet number
  std::shared_ptr<Engine::GameObjectTemplate> ballPrefab;
  std::shared_ptr<Engine::GameObjectTemplate> replayBallPrefab;
  Engine::Ref<Engine::GameObject> pivot;  // below its y a ball is recycled
  std::vector<float> posOffsetXRange{0.f, 0.f};  // minimum and maximum horizontal offset
  int32_t divCount = 600;
  float initForce = 1.f;
  int32_t ballCount = 0;
  float autoDropDelay = 0.5f;
  // Landings per score value, in the order the values first landed.
  std::vector<std::pair<int32_t, int32_t>> ballInfo;
  std::shared_ptr<Engine::PhysicsMaterial2D> scoredballMaterial2D;
  std::shared_ptr<Engine::PhysicsMaterial2D> ballMaterial2D;
  int32_t initialPoolSize = 100;
  std::vector<int32_t> requiredScores;
  std::vector<TraverseInfo> traverseInfos;
  int32_t GroupCount = 25;

  // Run-time state.
  std::vector<Engine::Ref<Engine::GameObject>> ballPool;  // a queue: oldest first
  std::vector<Engine::Ref<Engine::GameObject>> activeBalls;
  struct Recording {
    Engine::Ref<Engine::GameObject> ball;
    BallTrajectory path;
  };
  std::map<int64_t, Recording> ballTrajectories;              // by ball instance id
  std::map<int64_t, std::pair<int32_t, int32_t>> ballScores;  // ball id → (score, area index)
  std::vector<BallTrajectory> recordedTrajectories;
  bool isRecording = false;
  bool isReplaying = false;
  bool isTraverseMode = false;
  bool isAutoDropping = false;
  float recordInterval = 1.f / 30.f;
  float lastRecordTime = 0.f;
  float traverseDelay = 0.1f;
  float collisionForce = 5.f;
  int32_t currentTraverseRootIndex = 0;
  int32_t currentTraversePositionIndex = 0;
  int32_t traverseRootIndex = 0;
  int32_t traverseIndex = 0;
  Engine::Coroutine autoDropCoroutine;
  Engine::Coroutine traverseCoroutine;
  std::vector<Engine::Coroutine> replayCoroutines;
  std::vector<Engine::Ref<Engine::GameObject>> replayBalls;

  // Public operations.
  void StartRecording();
  void StopRecording(bool forceSave);
  void AddScore(int32_t score, int32_t index);
  void SetBallScore(Engine::GameObject* ball, const ScoreArea& area);
  void OnBallCollision(Engine::GameObject* ball, Engine::GameObject* other);
  void OnCollisionAddForce(Engine::GameObject* ball, Engine::GameObject* peg);
  void RecordBallCollision(Engine::GameObject* ball, Engine::GameObject* other);

  // Steps of the sandbox.
  void SpawnBall();
  void SpawnBallAtPosition(int32_t rootIndex, float offsetX);
  Engine::GameObject* GetBallFromPool();
  void RecycleBall(Engine::GameObject* ball);
  void CheckAndRecycleBalls();
  void ClearAllBalls();
  void InitializeObjectPool();
  void EnsureCollisionDetector(Engine::GameObject* ball);
  bool InitializeBallTrajectory(Engine::GameObject* ball, int32_t rootIndex, Engine::Vector3 position);
  void RecordBallTrajectories();
  void CalculateDropProbabilities();
  void ToggleAutoDrop();
  void StartRecordingTraverseMode(int32_t rootIndex, int32_t index);
  void StartTraverseMode(int32_t rootIndex, int32_t index);
  void StopTraverseMode();
  Engine::Routine AutoDropCoroutine();
  Engine::Routine TraverseCoroutine();

  // Trajectory files.
  // The base folder: the data folder joined with ".." and "TrajectoryData".
  static std::string TrajectoryBasePath();
  bool CheckTrajectoryData();
  bool SaveTrajectoriesToJson(bool forceSave);
  void LoadLatestTrajectoryFile();
  void LoadTrajectoriesFromFolder(const std::string& folderName);
  void LoadTrajectoriesFromJsonFile(const std::string& filePath, int32_t rootIndex);
  void LoadTrajectoriesFromJson(const std::string& fileName);

  // Replay.
  void StartReplay();
  void StopReplay();
  void HandleReplay();
  void LoadAndReplaySingleFile(const std::string& filePath);
  Engine::Routine ReplayBallTrajectory(Engine::Ref<Engine::GameObject> ball, BallTrajectory path);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Spawn(int32_t rootIndex, float offsetX, bool outletRotation);
  BallTrajectory* PathOf(Engine::GameObject* ball);
  void DestroyReplayBalls();
};
