// Replay of a saved path: poses at the fixed step, peg hits reported as they are passed, and
// every way a replay ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "minigames/CompressedTrajectory.h"
#include "minigames/test/MiniGameFixture.h"

namespace fs = std::filesystem;
using Engine::LogType;

namespace MiniGameTest {
namespace {

// Passed to the driver as the length of one frame; the step counts in these tests hold for this
// value.
constexpr double kStep = 1.0 / 60.0;

// The game, the frame driver, the log and the temporary folder root_ come from Fixture. This class
// adds a way to write a replay file and to compare what the ball shows.
class TrajectoryReplayTest : public Fixture {
 protected:
  // The prefab has to be in place before a file is loaded, because loading creates the ball at
  // once. BadFilesStartNoReplay clears it again to reach that error.
  BallGame* NewReplayGame() {
    BallGame* game = NewGame();
    Engine::GameObjectTemplate::Node node;
    node.name = "ReplayBall";
    game->replayBallPrefab = Engine::GameObjectTemplate::FromNode(node);
    return game;
  }
  // A trajectory file of `path` (positions in whole hundredths survive the file exactly).
  std::string File(const BallTrajectory& path, const std::string& name = "replay.json") {
    // The unnamed ofstream is destroyed at the end of its statement, so the file is flushed and
    // closed before the game opens it.
    std::string file = (root_ / name).string();
    std::ofstream(file) << CompressedTrajectory::FromTrajectory(path).ToJson();
    return file;
  }
  // The third component is no depth: it goes to pz, which replays as the rotation about z in
  // degrees.
  static BallTrajectory Samples(std::vector<Engine::Vector3> poses) {
    BallTrajectory t;
    for (auto p : poses) {
      t.px.push_back(p.x);
      t.py.push_back(p.y);
      t.pz.push_back(p.z);
    }
    return t;
  }
  static Engine::Vector3 Pose(const Engine::GameObject& ball) {
    Engine::Vector3 p = ball.transform()->position();
    return {p.x, p.y, ball.transform()->eulerAngles().z};
  }
  // The log's messages, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (auto& e : log.Entries()) out.push_back(e.message);
    return out;
  }
};

// Position is compared in x and y only, and want.z is checked against the z angle, with a wider
// tolerance for the angle.
void ExpectPose(const Engine::GameObject& ball, Engine::Vector3 want) {
  Engine::Vector3 p = ball.transform()->position();
  EXPECT_NEAR(p.x, want.x, 1e-4f);
  EXPECT_NEAR(p.y, want.y, 1e-4f);
  EXPECT_NEAR(ball.transform()->eulerAngles().z, want.z, 1e-3f);
}

TEST_F(TrajectoryReplayTest, TwoSamplesTakeThreeStepsAndReportTheLastHitAtTheEnd) {
  BallGame* game = NewReplayGame();
  BallTrajectory path = Samples({{0.5f, 2.f, 10.f}, {0.75f, 1.5f, 30.f}});
  // The values are sample indices. Index 0 is reached while loading, so its hit is logged before
  // any step; index 1 is reported only when the second pose is shown.
  path.circle1Collisions = {0};
  path.circle2Collisions = {1};
  std::string file = File(path);
  // Cleared after setup so that the exact comparison of the whole log sees nothing but what
  // loading writes.
  log.Clear();
  game->LoadAndReplaySingleFile(file);
  ASSERT_TRUE(game->isReplaying);
  ASSERT_EQ(game->replayBalls.size(), 1u);
  Engine::GameObject* ball = game->replayBalls[0].Get();
  ExpectPose(*ball, {0.5f, 2.f, 10.f});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"回放球体位置: (0.50, 2.00), 旋转: 10.00", "回放文件: " + file,
                                                  "开始回放轨迹，位置数量: 2, 旋转数量: 2, 碰撞1: 1, 碰撞2: 1",
                                                  "回放碰撞: 球体在第 0 帧与 Circle1 发生碰撞"}));
  log.Clear();
  ball->transform()->SetPosition(Engine::Vector3(9.f, 9.f));  // the replay puts it back
  driver.Step(kStep);
  ExpectPose(*ball, {0.5f, 2.f, 10.f});  // t = 0
  driver.Step(kStep);
  ExpectPose(*ball, {0.75f, 1.5f, 30.f});  // t = 1, and the last pose at once
  // Comparing the complete list also shows that the hit of frame 0 is not reported a second time
  // by the steps.
  EXPECT_EQ(Messages(), std::vector<std::string>{"回放碰撞: 球体在第 1 帧与 Circle2 发生碰撞"});
  EXPECT_TRUE(game->isReplaying);
  driver.Step(kStep);
  EXPECT_FALSE(game->isReplaying);
  EXPECT_EQ(log.Count("轨迹回放完成"), 1);
  // The list still has its entry; the reference in it tests false once its object is destroyed.
  EXPECT_FALSE(game->replayBalls[0]);  // destroyed at the end of that frame
}

TEST_F(TrajectoryReplayTest, HitsArePassedInOrderAtTheFixedStep) {
  BallGame* game = NewReplayGame();
  BallTrajectory path = Samples({{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}, {0.4f, 0, 0}});
  // Frame 3 stands in both lists, to fix the order of two hits in one step: Circle1 before
  // Circle2.
  path.circle1Collisions = {1, 3};
  path.circle2Collisions = {3};
  game->LoadAndReplaySingleFile(File(path));
  Engine::GameObject* ball = game->replayBalls[0].Get();
  std::vector<std::pair<int, std::string>> hits;  // step at which each hit was reported
  for (int step = 1; step <= 10 && game->isReplaying; ++step) {
    // Clearing before each step ties a message to its step. It also means that the completion
    // count after the loop covers the last executed step alone.
    log.Clear();
    driver.Step(kStep);
    for (auto& m : Messages())
      if (m.rfind("回放碰撞", 0) == 0) hits.emplace_back(step, m);
    if (step == 2) ExpectPose(*ball, {0.1f, 0.f, 0.f});  // two steps per sample
    if (step == 6) ExpectPose(*ball, {0.3f, 0.f, 0.f});
  }
  // Sample i is reached at step 2 × i, so the hits of frames 1 and 3 come at steps 2 and 6.
  EXPECT_EQ(hits, (std::vector<std::pair<int, std::string>>{{2, "回放碰撞: 球体在第 1 帧与 Circle1 发生碰撞"},
                                                             {6, "回放碰撞: 球体在第 3 帧与 Circle1 发生碰撞"},
                                                             {6, "回放碰撞: 球体在第 3 帧与 Circle2 发生碰撞"}}));
  EXPECT_FALSE(game->isReplaying);
  EXPECT_EQ(log.Count("轨迹回放完成"), 1);
}

// A single sample has no following pose to move to, so the first step already ends the replay, and
// it does so silently.
TEST_F(TrajectoryReplayTest, OneSampleShowsForOneStepWithoutTheCompletionMessage) {
  BallGame* game = NewReplayGame();
  game->LoadAndReplaySingleFile(File(Samples({{1.f, 1.f, 45.f}})));
  Engine::GameObject* ball = game->replayBalls[0].Get();
  ExpectPose(*ball, {1.f, 1.f, 45.f});
  EXPECT_TRUE(game->isReplaying);
  driver.Step(kStep);
  EXPECT_FALSE(game->isReplaying);
  driver.Step(kStep);
  EXPECT_FALSE(game->replayBalls[0]);
  EXPECT_EQ(log.Count("轨迹回放完成"), 0);
}

TEST_F(TrajectoryReplayTest, ADeactivatedBallEndsTheReplay) {
  BallGame* game = NewReplayGame();
  game->LoadAndReplaySingleFile(File(Samples({{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}})));
  // Held as a Ref and not as a raw pointer, because the object is destroyed during the test and a
  // Ref can still be asked whether it exists.
  Engine::Ref<Engine::GameObject> ball = game->replayBalls[0];
  driver.Step(kStep);
  ball->SetActive(false);
  driver.Step(kStep);  // the next check sees it gone: no more moves, the end at once
  EXPECT_FALSE(ball);
  EXPECT_FALSE(game->isReplaying);
  EXPECT_EQ(log.Count("轨迹回放完成"), 1);
}

TEST_F(TrajectoryReplayTest, StoppingAReplayEndsItsRoutineAndBall) {
  BallGame* game = NewReplayGame();
  std::vector<Engine::Vector3> poses;
  // At two steps per sample the 19 moves need 38 steps. The stop after 4 steps thus falls in the
  // middle, and the 60 steps after it would be enough to log completion if the routine were still
  // alive.
  for (int i = 0; i < 20; ++i) poses.push_back({0.1f * i, 0.f, 0.f});
  game->LoadAndReplaySingleFile(File(Samples(poses)));
  Engine::Ref<Engine::GameObject> ball = game->replayBalls[0];
  driver.Run(4, kStep);
  Press(Engine::KeyCode::P);  // while replaying: stop
  EXPECT_FALSE(game->isReplaying);
  EXPECT_EQ(log.Count("停止回放"), 1);
  EXPECT_FALSE(ball);
  driver.Run(60, kStep);
  EXPECT_EQ(log.Count("轨迹回放完成"), 0);  // the routine did not go on
  EXPECT_TRUE(game->replayCoroutines.empty());

  // Not replaying: the key clears the board and says a file must be chosen elsewhere.
  Press(Engine::KeyCode::P);
  EXPECT_EQ(log.Count("文件选择器仅在编辑器中可用，请使用默认回放逻辑", LogType::Warning), 1);
}

TEST_F(TrajectoryReplayTest, BadFilesStartNoReplay) {
  BallGame* game = NewReplayGame();
  game->LoadAndReplaySingleFile((root_ / "none.json").string());
  EXPECT_EQ(log.Count("文件不存在: ", LogType::Error), 1);
  // A trajectory without samples is written as well-formed JSON, so this load fails for lack of
  // content and not in the parser.
  std::string empty = File(BallTrajectory{}, "empty.json");
  game->LoadAndReplaySingleFile(empty);
  EXPECT_EQ(log.Count("加载轨迹文件失败: ", LogType::Error), 1);
  std::ofstream(root_ / "broken.json") << "{\"px\": [1, 2";
  game->LoadAndReplaySingleFile((root_ / "broken.json").string());
  // The log is not cleared between attempts, so the longer text is needed to tell this failure
  // from that of the empty file.
  EXPECT_EQ(log.Count("加载轨迹文件失败: the text is not JSON", LogType::Error), 1);
  game->replayBallPrefab.reset();
  // The file is a good one, which leaves the missing prefab as the only reason to refuse.
  game->LoadAndReplaySingleFile(File(Samples({{0, 0, 0}})));
  EXPECT_EQ(log.Count("replayBallPrefab 未设置，无法创建回放球体", LogType::Error), 1);
  EXPECT_FALSE(game->isReplaying);
  EXPECT_TRUE(game->replayBalls.empty());
}

}  // namespace
}  // namespace MiniGameTest
