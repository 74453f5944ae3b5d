// The ball-drop sandbox: classification, recording of contacts and landings, recycling, the
// release modes and the keys, and the physics runs on the sample's pegboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "minigames/BallCollisionDetector.h"
#include "minigames/test/MiniGameFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Rigidbody2D.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

using Engine::LogType;

namespace MiniGameTest {
namespace {

using BallGameTest = Fixture;

// The hit lists are filled with zeros because their lengths alone decide the class here. The limit
// of 3 on each side matters for {0, 4}: the bare formula would give 4, which is the number of
// Left1Right0.
TEST(TrajectoryCategoryTest, ClassesByPegHits) {
  struct Case {
    int left, right;
    TrajectoryCategory category;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, 0, TrajectoryCategory::Left0Right0, "Left0Right0"},
                                         {0, 3, TrajectoryCategory::Left0Right3, "Left0Right3"},
                                         {1, 2, TrajectoryCategory::Left1Right2, "Left1Right2"},
                                         {2, 1, TrajectoryCategory::Left2Right1, "Left2Right1"},
                                         {3, 2, TrajectoryCategory::Left3Right2, "Left3Right2"},
                                         {3, 3, TrajectoryCategory::Invalid, "Invalid"},
                                         {4, 0, TrajectoryCategory::Invalid, "Invalid"},
                                         {0, 4, TrajectoryCategory::Invalid, "Invalid"}}) {
    BallTrajectory t;
    t.circle1Collisions.assign(c.left, 0);
    t.circle2Collisions.assign(c.right, 0);
    t.index = 2;
    t.score = 50;
    t.colliderKey = "Circle1bottom";
    t.OnRecordFinished();
    EXPECT_EQ(t.category, c.category) << c.left << "," << c.right;
    EXPECT_EQ(TrajectoryCategories::Name(t.category), c.name);
    // Outlet 2 and score 50 are appended to the key, "Circle1bottom" + "2" + "50", even when the
    // class is Invalid.
    EXPECT_EQ(t.colliderKey, "Circle1bottom250");
  }
  EXPECT_EQ(TrajectoryCategories::Parse("Left2Right3"), TrajectoryCategory::Left2Right3);
  // A decimal value works like the name: 9 is 4 × 2 + 1. Below, 16 lies just past Invalid's 15 and
  // is refused.
  EXPECT_EQ(TrajectoryCategories::Parse("9"), TrajectoryCategory::Left2Right1);
  EXPECT_EQ(TrajectoryCategories::Parse("Left4Right0"), std::nullopt);
  EXPECT_EQ(TrajectoryCategories::Parse("16"), std::nullopt);
}

// A contact is stored as the index of the newest sample, which is the sample count minus one. Pegs
// go through two calls: OnBallCollision feeds the hit lists that decide the class, and
// RecordBallCollision adds to the contact frames and the key. The floor needs just the second.
TEST_F(BallGameTest, ContactsAreRecordedAtTheLatestSample) {
  BallGame* game = NewGame();
  game->StartRecording();
  Engine::GameObject* ball = Object("Ball");
  Engine::GameObject* left = Object("Circle1");
  Engine::GameObject* right = Object("Circle2");
  Engine::GameObject* bottom = Object("bottom");
  game->InitializeBallTrajectory(ball, 1, Engine::Vector3(0.5f, 3.f));
  game->OnBallCollision(ball, left);
  game->RecordBallCollision(ball, left);
  // A reference into the game's own map, so resizing the three arrays moves the newest sample as
  // real sampling would, from 0 to 3 and later to 5.
  auto& path = game->ballTrajectories.at(ball->GetInstanceID()).path;
  path.px.resize(4);  // three more samples taken
  path.py.resize(4);
  path.pz.resize(4);
  game->OnBallCollision(ball, right);
  game->RecordBallCollision(ball, right);
  game->RecordBallCollision(ball, bottom);
  path.px.resize(6);
  path.py.resize(6);
  path.pz.resize(6);
  game->RecordBallCollision(ball, bottom);  // the last contact with the floor wins
  EXPECT_EQ(path.circle1Collisions, std::vector<int32_t>{0});
  EXPECT_EQ(path.circle2Collisions, std::vector<int32_t>{3});
  // The 3 appears twice because the Circle2 peg and the first floor contact fell on the same
  // sample; repeats are kept, here and in the key.
  EXPECT_EQ(path.collisionFrames, (std::vector<int32_t>{0, 3, 3, 5}));
  EXPECT_EQ(path.bottomFrame, 5);
  EXPECT_EQ(path.colliderKey, "Circle1Circle2bottombottom");
  EXPECT_FLOAT_EQ(path.px[0], 0.5f);
  EXPECT_EQ(path.index, 1);

  // Not recording: nothing is noted.
  game->isRecording = false;
  game->RecordBallCollision(ball, bottom);
  game->isRecording = true;
  EXPECT_EQ(path.collisionFrames.size(), 4u);
}

// Three balls cover the ways a path can end: landed with a valid class, never landed, and landed
// with an Invalid class. Only the first is filed, yet all three return to the pool.
TEST_F(BallGameTest, RecyclingFilesLandedPathsAndDropsOthers) {
  BallGame* game = NewGame();
  game->StartRecording();
  // These areas have no object and no game; their score and index are what the landed path should
  // end up with.
  ScoreArea first, second;
  first.score = 10, first.index = 0;
  second.score = 50, second.index = 3;

  // Landed twice: the second area wins, both count.
  Engine::GameObject* landed = Object("Ball");
  game->InitializeBallTrajectory(landed, 0, {});
  // This contact goes through RecordBallCollision alone, so it reaches the key but not the hit
  // lists. That is why the class expected below is Left0Right0 although the key names Circle1.
  game->RecordBallCollision(landed, Object("Circle1"));
  game->AddScore(first.score, first.index);
  game->SetBallScore(landed, first);
  game->AddScore(second.score, second.index);
  game->SetBallScore(landed, second);
  // Never landed, whatever it hit.
  Engine::GameObject* lost = Object("Ball");
  game->InitializeBallTrajectory(lost, 1, {});
  game->OnBallCollision(lost, Object("Circle2"));
  game->RecordBallCollision(lost, Object("Circle2"));
  // Four hits on one kind of peg.
  Engine::GameObject* wild = Object("Ball");
  game->InitializeBallTrajectory(wild, 2, {});
  for (int i = 0; i < 4; ++i) game->OnBallCollision(wild, Object("Circle1"));
  game->SetBallScore(wild, first);

  // The game did not spawn these balls, so they are put in its active list by hand for
  // ClearAllBalls to find.
  for (auto* b : {landed, lost, wild}) game->activeBalls.push_back(Engine::Ref<Engine::GameObject>(b));
  game->ClearAllBalls();

  ASSERT_EQ(game->recordedTrajectories.size(), 1u);
  const BallTrajectory& t = game->recordedTrajectories[0];
  EXPECT_EQ(t.score, 50);
  EXPECT_EQ(t.scoreAreaIndex, 3);
  // Only the starting sample exists, so the landing is at index 0.
  EXPECT_EQ(t.scoreAreaFrame, 0);
  EXPECT_EQ(t.category, TrajectoryCategory::Left0Right0);
  // Made of "Circle1", outlet 0 and score 50.
  EXPECT_EQ(t.colliderKey, "Circle1050");
  // The tally comes from AddScore, not SetBallScore: the landing of `wild` skipped AddScore, so
  // the score 10 still counts once.
  EXPECT_EQ(game->ballInfo, (std::vector<std::pair<int32_t, int32_t>>{{10, 1}, {50, 1}}));
  EXPECT_TRUE(game->ballTrajectories.empty());
  EXPECT_TRUE(game->ballScores.empty());
  EXPECT_TRUE(game->activeBalls.empty());
  EXPECT_EQ(game->ballPool.size(), 3u);
  EXPECT_FALSE(lost->activeSelf());
}

TEST_F(BallGameTest, DropStatisticsInLandingOrder) {
  BallGame* game = NewGame();
  game->CalculateDropProbabilities();
  EXPECT_EQ(log.Count("没有球体信息，无法计算概率"), 1);
  // A score with no landings makes the total zero, which must be reported instead of divided by.
  game->ballInfo = {{50, 0}};
  game->CalculateDropProbabilities();
  EXPECT_EQ(log.Count("总分为0，无法计算概率"), 1);
  game->ballInfo.clear();
  // Three of four landings score 20, hence 75%. That score is listed first because it landed
  // first, not because it is higher.
  for (int s : {20, 10, 20, 20}) game->AddScore(s, 0);
  // Cleared after the landings so that the entries compared below are the report alone.
  log.Clear();
  game->CalculateDropProbabilities();
  std::vector<std::string> lines;
  for (auto& e : log.Entries()) lines.push_back(e.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"=== 各区域掉落概率 ===", "区域 20: 75.00%", "区域 10: 25.00%", "====================="}));
}

TEST_F(BallGameTest, OutletErrorsChangeNothing) {
  BallGame* game = NewBoard();
  game->root[1] = Engine::Ref<Engine::GameObject>();
  // Two kinds of refusal are tried: an index outside the outlet list, and a slot inside it whose
  // object is missing. Neither may put a ball in play or raise ballCount.
  game->SpawnBallAtPosition(7, 0.f);
  game->SpawnBallAtPosition(-1, 0.f);
  game->SpawnBallAtPosition(1, 0.f);
  EXPECT_EQ(log.Count("无效的出球口索引: 7", LogType::Error), 1);
  EXPECT_EQ(log.Count("无效的出球口索引: -1", LogType::Error), 1);
  EXPECT_EQ(log.Count("出球口 1 为空", LogType::Error), 1);
  EXPECT_TRUE(game->activeBalls.empty());
  EXPECT_EQ(game->ballCount, 0);
  EXPECT_EQ(log.Count("对象池初始化完成，预创建了 20 个球体"), 1);
  EXPECT_EQ(Engine::Application::targetFrameRate, 60);
}

TEST_F(BallGameTest, PoolGrowsWhenEmptyAndBallsReportToTheirGame) {
  BallGame* game = NewBoard();
  // The pool starts with 20 balls, so the last five have to be made on demand and must be wired
  // like the others.
  for (int i = 0; i < 25; ++i) game->SpawnBall();
  EXPECT_EQ(game->activeBalls.size(), 25u);  // five more than the pool held
  EXPECT_TRUE(game->ballPool.empty());
  for (auto& ball : game->activeBalls) {
    ASSERT_TRUE(ball->activeSelf());
    auto* detector = ball->GetComponent<BallCollisionDetector>();
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->ballGame.Get(), game);
    EXPECT_EQ(ball->GetComponent<Engine::Rigidbody2D>()->sharedMaterial(), game->ballMaterial2D);
    float dx = ball->transform()->position().x;
    bool nearAnOutlet = false;
    // No frame has run since the release, so the ball is still where it was put, at most 0.1 to
    // the side of an outlet. The extra 1e-5 absorbs float rounding.
    for (auto& outlet : game->root) nearAnOutlet |= std::fabs(dx - outlet->transform()->position().x) <= 0.1f + 1e-5f;
    EXPECT_TRUE(nearAnOutlet) << dx;
  }
  game->ClearAllBalls();
  // The extra balls stay in the pool after recycling; it does not shrink back to 20.
  EXPECT_EQ(game->ballPool.size(), 25u);
}

TEST_F(BallGameTest, TheBallsGoWithTheBoardThatMadeThem) {
  // The balls are root objects of their own; destroying the board (as a game's de-initialisation
  // does at a soft restart) must not leave them simulating in the scene.
  BallGame* game = NewBoard();
  for (int i = 0; i < 25; ++i) game->SpawnBall();
  // Leaves 22 balls active and 3 pooled, so the test covers both lists, including balls that are
  // switched off when the board goes.
  for (int i = 0; i < 3; ++i) game->RecycleBall(game->activeBalls.back().Get());
  std::vector<Engine::Ref<Engine::GameObject>> balls(game->activeBalls.begin(), game->activeBalls.end());
  balls.insert(balls.end(), game->ballPool.begin(), game->ballPool.end());
  ASSERT_EQ(balls.size(), 25u);
  Engine::Object::Destroy(game->gameObject());
  driver.Step(0.02);
  for (const auto& ball : balls) EXPECT_FALSE(ball) << "a ball outlived its board";
  // Searches the scene as well, which would catch a clone that neither list held.
  for (auto* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
    EXPECT_NE(root->name, "Ball(Clone)");
}

TEST_F(BallGameTest, EachBoardWiresItsOwnScoreAreas) {
  std::vector<Engine::Ref<Engine::GameObject>> roots = {Engine::GameObject::Create("BoardA"), Engine::GameObject::Create("BoardB")};
  std::vector<BallGame*> games;
  // Both boards are built before anything is checked, so an area wired to the other board's game,
  // or given a second ScoreArea by the later build, would show.
  for (auto& root : roots) games.push_back(BallBoard::BuildBoard(*root));
  for (size_t b = 0; b < roots.size(); ++b) {
    for (int i = 0; i < 5; ++i) {
      Engine::Transform* area = roots[b]->transform()->Find(fmt::format("ScoreArea{}", i));
      ASSERT_NE(area, nullptr);
      auto scores = area->gameObject()->GetComponents<ScoreArea>();
      ASSERT_EQ(scores.size(), 1u) << "board " << b << " area " << i;
      EXPECT_EQ(scores[0]->ballGame.Get(), games[b]) << "board " << b << " area " << i;
      EXPECT_EQ(scores[0]->index, i);
    }
  }
}

TEST_F(BallGameTest, SweepReleasesEvenlyAndNeverAtTheUpperEnd) {
  BallGame* game = NewBoard();
  game->posOffsetXRange = {-1.f, 1.f};
  game->divCount = 4;
  game->traverseInfos = {{3, 2}};
  float outletX = game->root[2]->transform()->position().x;
  std::vector<float> releases;
  game->StartRecordingTraverseMode(2, 0);
  // Outlets are numbered from 1 in the log, so index 2 reads as 3. The two numbers after it come
  // from the settings entry {3, 2}.
  EXPECT_EQ(log.Count("开始遍历模式 - 出球口 3 初始速度 3 碰撞速度 2"), 1);
  EXPECT_FLOAT_EQ(game->initForce, 3.f);
  EXPECT_FLOAT_EQ(game->collisionForce, 2.f);
  for (int frame = 0; frame < 30 && releases.size() < 4; ++frame) {
    // The first sample is the release point and does not change later, so an exact comparison is
    // enough to skip balls seen in earlier frames.
    for (auto& [id, r] : game->ballTrajectories)
      if (std::find(releases.begin(), releases.end(), r.path.px[0] - outletX) == releases.end()) releases.push_back(r.path.px[0] - outletX);
    driver.Step(0.05);
  }
  // The map's order need not be the release order, so the offsets are sorted before comparing.
  std::sort(releases.begin(), releases.end());
  ASSERT_EQ(releases.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(releases[i], -1.f + 0.5f * i, 1e-5f);
  driver.Run(10, 0.05);
  EXPECT_GE(log.Count("遍历模式完成 - 出球口 3, 共生成 4 个球"), 1);
  EXPECT_TRUE(game->isTraverseMode);  // the next pass over the same outlet is under way
  EXPECT_EQ(game->traverseIndex, 0);
  // The same digit again: the sweep stops and the recording is saved with force.
  game->StartRecordingTraverseMode(2, 0);
  EXPECT_FALSE(game->isTraverseMode);
  EXPECT_FALSE(game->isRecording);
  EXPECT_GE(log.Count("停止遍历模式"), 2);
}

// A zero or negative divCount yields no release positions. The recording still starts, but the
// sweep must end at once with an error and release nothing.
TEST_F(BallGameTest, SweepWithoutPositionsLogsAndEnds) {
  for (int32_t divCount : {0, -3}) {
    Engine::FrameDriver::Reset();
    BallGame* game = NewBoard();
    game->divCount = divCount;
    game->traverseInfos = {{3, 2}, {4, 1}};
    game->StartRecordingTraverseMode(1, 0);
    EXPECT_TRUE(game->isRecording) << divCount;
    EXPECT_FALSE(game->isTraverseMode) << divCount;
    EXPECT_EQ(log.Count(fmt::format("遍历模式没有出球位置: {0}", divCount), LogType::Error), 1) << divCount;
    driver.Run(5, 0.1);
    EXPECT_EQ(game->ballCount, 0) << divCount;
    EXPECT_EQ(log.Count("开始遍历模式"), 0) << divCount;
    // Because the recording is on, the same call now acts as the stop, even though no sweep ever
    // ran.
    game->StartRecordingTraverseMode(1, 0);  // the same digit ends the recording
    EXPECT_FALSE(game->isRecording) << divCount;
    // The counts above expect exactly one error per round, so the log must not carry over.
    log.Clear();
  }
}

TEST_F(BallGameTest, RecordingSamplesThirtyTimesASecondAtSixtyFrames) {
  // Accumulated frame times round differently at different clock values, and a sample that just
  // misses its interval slips by a frame. Starting at 0, 4 and 60 seconds checks that the rate
  // holds in each case.
  for (double start : {0.0, 4.0, 60.0}) {
    Engine::FrameDriver::Reset();
    BallGame* game = NewGame();
    if (start > 0) driver.Step(start - Engine::Time::timeAsDouble);
    game->StartRecording();
    Engine::GameObject* ball = Object("Ball");
    game->InitializeBallTrajectory(ball, 0, Engine::Vector3(0.f, 0.f));
    driver.Run(180, 1.0 / 60.0);
    // Takes off the sample stored when the path was set up. 180 frames at 60 a second are 3
    // seconds, so about 90 samples are expected, with 3 either way allowed.
    size_t samples = game->ballTrajectories.at(ball->GetInstanceID()).path.px.size() - 1;
    EXPECT_GE(samples, 87u) << "start " << start;
    EXPECT_LE(samples, 93u) << "start " << start;
  }
}

// The digit selects an outlet and also starts the recording. With no settings entry to sweep with,
// the error is logged but the recording stays on until the digit is pressed again.
TEST_F(BallGameTest, DigitWithoutSweepSettingsStartsARecordingOnly) {
  BallGame* game = NewBoard();
  game->traverseInfos.clear();
  Press(Engine::KeyCode::Alpha1);
  EXPECT_TRUE(game->isRecording);
  EXPECT_FALSE(game->isTraverseMode);
  EXPECT_EQ(log.Count("遍历信息列表索引超出范围: 0", LogType::Error), 1);
  EXPECT_EQ(game->ballCount, 0);
  Press(Engine::KeyCode::Alpha1);
  EXPECT_FALSE(game->isRecording);
  EXPECT_EQ(log.Count("轨迹数据保存路径: "), 1);
}

TEST_F(BallGameTest, KeysReachTheirActions) {
  BallGame* game = NewBoard();
  struct Case {
    Engine::KeyCode key;
    const char* logged;
  };
  for (const Case& c : std::vector<Case>{{Engine::KeyCode::Mouse1, "没有球体信息，无法计算概率"},
                                         {Engine::KeyCode::I, "没有轨迹数据"},
                                         {Engine::KeyCode::L, "轨迹数据加载路径: "}}) {
    // Each case expects one line, so lines from the key before must not count.
    log.Clear();
    Press(c.key);
    EXPECT_EQ(log.Count(c.logged), 1) << static_cast<int>(c.key);
  }
  // A finger that goes down releases one ball; holding it releases no more.
  Engine::Input::SetTouch(0, {10.f, 10.f});
  driver.Run(3, 0.02);
  Engine::Input::EndTouch(0);
  driver.Step(0.02);
  // The finger was down for three frames, so a release per frame would have given 3.
  EXPECT_EQ(game->ballCount, 1);
  // Two digits in one frame: the lower one acts.
  game->traverseInfos = {{1, 1}};
  // Keys 2 and 4 stand for outlet indexes 1 and 3. Key 4 is set first, so the result depends on
  // the order in which the game looks at the digits, not on the order of pressing.
  Engine::Input::SetKey(Engine::KeyCode::Alpha4, true);
  Engine::Input::SetKey(Engine::KeyCode::Alpha2, true);
  driver.Step(0.02);
  EXPECT_EQ(log.Count("开始遍历模式 - 出球口 2 "), 1);
  EXPECT_EQ(log.Count("无效的出球口索引"), 0);  // outlet 3 (key 4) does not exist: it did not act
  EXPECT_EQ(game->traverseRootIndex, 1);
}

// R starts a recording and, pressed again, asks for a checked save; F saves without that check. A
// refused save must leave the recording running so that nothing already sampled is lost.
TEST_F(BallGameTest, RefusedSaveKeepsTheRecordingOn) {
  BallGame* game = NewBoard();
  Press(Engine::KeyCode::R);
  EXPECT_TRUE(game->isRecording);
  EXPECT_EQ(log.Count("开始记录球体轨迹"), 1);
  Press(Engine::KeyCode::R);  // unforced: the check refuses an empty recording
  EXPECT_TRUE(game->isRecording);
  EXPECT_EQ(log.Count("没有轨迹数据", LogType::Error), 1);
  Engine::Input::SetMouseButton(0, true);  // no free balls while recording
  driver.Step(0.02);
  Engine::Input::SetMouseButton(0, false);
  EXPECT_EQ(game->ballCount, 0);
  Press(Engine::KeyCode::F);
  EXPECT_FALSE(game->isRecording);
  // The forced save creates the folder even though there was no path to put in it.
  EXPECT_TRUE(std::filesystem::is_directory(TrajectoryRoot()));
}

TEST_F(BallGameTest, AutoDropReleasesAtItsIntervalUntilSwitchedOff) {
  BallGame* game = NewBoard();
  game->autoDropDelay = 0.2f;
  Press(Engine::KeyCode::Space);
  EXPECT_EQ(log.Count("开始自动生成球体"), 1);
  driver.Run(10, 0.1);  // about a second
  // At 0.2 seconds apart, a second holds about five releases. The upper bound leaves room for one
  // at the key press and for the frames of the press itself.
  int released = game->ballCount;
  EXPECT_GE(released, 5);
  EXPECT_LE(released, 7);
  Press(Engine::KeyCode::Space);
  EXPECT_EQ(log.Count("停止自动生成球体"), 1);
  // Read after the press has run its two frames, so a release just before the switch took effect
  // is not mistaken for a later one.
  int afterStop = game->ballCount;
  driver.Run(10, 0.1);
  EXPECT_EQ(game->ballCount, afterStop);
}

// One ball from each outlet, watched for four seconds: where it landed and what it recorded.
struct Drop {
  // The -1 values mean the ball never landed; a real landing overwrites both.
  int score = -1, area = -1;
  std::vector<int32_t> left, right, contacts;
  std::string key;
  std::vector<float> px, py;
  // Compares every field, the sampled positions included, with exact float equality, so the
  // smallest divergence between two runs shows.
  bool operator==(const Drop&) const = default;
};

// Each outlet gets a new engine, driver, random seed and board, so no state passes from one drop
// to the next. The release offset is fixed at 0.03 as well, which leaves the outlet as the only
// difference between drops.
std::vector<Drop> DropFromEachOutlet() {
  std::vector<Drop> out;
  for (int outlet = 0; outlet < 3; ++outlet) {
    Engine::FrameDriver::Reset();
    Engine::FrameDriver driver;  // its fixed-step accumulator starts empty too
    Engine::Random::InitState(99);
    Engine::Ref<Engine::GameObject> root = Engine::GameObject::Create("Board");
    BallGame* game = BallBoard::BuildBoard(*root);
    game->pivot = Engine::Ref<Engine::GameObject>();  // keep the ball in play to look at it
    driver.Step(1.f / 60.f);
    game->StartRecording();
    game->SpawnBallAtPosition(outlet, 0.03f);
    Engine::GameObject* ball = game->activeBalls.at(0).Get();
    driver.Run(240, 1.f / 60.f);
    Drop d;
    // The path belongs to a game that the next round's reset does away with, so its fields are
    // copied into the result.
    const BallTrajectory& t = game->ballTrajectories.at(ball->GetInstanceID()).path;
    // A ball has an entry here only once it has landed.
    if (auto it = game->ballScores.find(ball->GetInstanceID()); it != game->ballScores.end())
      std::tie(d.score, d.area) = it->second;
    d.left = t.circle1Collisions;
    d.right = t.circle2Collisions;
    d.contacts = t.collisionFrames;
    d.key = t.colliderKey;
    d.px = t.px;
    d.py = t.py;
    out.push_back(d);
  }
  return out;
}

TEST_F(BallGameTest, PhysicsRunsAreDeterministicPerOutlet) {
  auto first = DropFromEachOutlet();
  auto second = DropFromEachOutlet();
  // Two equal but empty runs would pass this, which is why the checks below also ask for landings,
  // peg hits and samples.
  EXPECT_TRUE(first == second);
  int landed = 0, hitPegs = 0;
  for (const Drop& d : first) {
    landed += d.score > 0;
    hitPegs += !d.left.empty() || !d.right.empty();
    // Four seconds at 30 a second would be about 120 samples; the bound of 60 leaves a wide
    // margin.
    EXPECT_GT(d.px.size(), 60u);  // about 30 samples a second, some frames late
    // Every contact came with the sample it happened at, in order.
    EXPECT_TRUE(std::is_sorted(d.contacts.begin(), d.contacts.end()));
  }
  EXPECT_EQ(landed, 3);
  EXPECT_GE(hitPegs, 2);
}

TEST_F(BallGameTest, BallsOnTheBoardHitPegsLandAndAreRecycled) {
  BallGame* game = NewBoard();
  game->StartRecording();
  for (int i = 0; i < 6; ++i) game->SpawnBall();
  EXPECT_EQ(game->ballCount, 6);
  EXPECT_EQ(game->ballPool.size(), 14u);  // taken from the pool, not made
  // Runs until the board has recycled its last ball, with a cap of 1500 frames, or 25 seconds, so
  // that a stuck ball fails the test instead of hanging it.
  for (int frame = 0; frame < 1500 && !game->activeBalls.empty(); ++frame) driver.Step(1.f / 60.f);
  EXPECT_TRUE(game->activeBalls.empty());
  EXPECT_EQ(game->ballPool.size(), 20u);
  // Stops here if nothing was filed, since the loop below would then pass without checking
  // anything.
  ASSERT_FALSE(game->recordedTrajectories.empty());
  for (const BallTrajectory& t : game->recordedTrajectories) {
    EXPECT_GT(t.score, 0);
    EXPECT_GE(t.scoreAreaFrame, 0);
    EXPECT_EQ(t.px.size(), t.pz.size());
    EXPECT_GT(t.px.size(), 10u);
    // Holds for each filed path because recycling drops the Invalid ones.
    EXPECT_NE(t.category, TrajectoryCategory::Invalid);
    // A contact frame is an index into the samples, so it must stay below their count.
    for (int32_t i : t.collisionFrames) EXPECT_LT(i, static_cast<int32_t>(t.px.size()));
    // Samples fall at the recording interval or later: the ball moves between them.
    EXPECT_GT(t.py[0] - t.py[5], 0.05f);
  }
}

}  // namespace
}  // namespace MiniGameTest
