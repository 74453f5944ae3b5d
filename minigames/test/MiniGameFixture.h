#pragma once
// Shared by the mini-game tests: a fresh engine on a virtual clock, the engine log captured, the
// data folder in a temporary directory (so trajectory files land beside it), and helpers to make
// a BallGame with hand-made balls or the sample's pegboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Log.h"
#include "minigames/BallBoard.h"
#include "minigames/BallGame.h"
#include "minigames/ScoreArea.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"

namespace MiniGameTest {

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests read the mini-game's traces, which are Debug lines.
    savedLevel_ = Halvorn::Log::LogLevel.load();
    Halvorn::Log::LogLevel = Halvorn::LogLevel::Debug;
    Engine::FrameDriver::Reset();
    Engine::Random::InitState(1234);
    RegisterMiniGameComponents();
    const char* env = std::getenv("HALVORN_TEST_TMP");
    std::string base = env ? env : std::filesystem::temp_directory_path().string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(base) / "minigames" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data");
    savedDataPath_ = Engine::Application::dataPath;
    Engine::Application::dataPath = (root_ / "data").string();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Engine::Application::dataPath = savedDataPath_;
    Engine::Application::targetFrameRate = -1;
    Halvorn::Log::LogLevel = savedLevel_;
  }

  // The folder trajectory files go to, normalised.
  std::filesystem::path TrajectoryRoot() const { return root_ / "TrajectoryData"; }

  // A BallGame on its own object, started (its pool made), without board or physics.
  BallGame* NewGame() {
    Engine::Ref<Engine::GameObject> go = Engine::GameObject::Create("BallGame");
    BallGame* game = go->AddComponent<BallGame>().Get();
    driver.Step(0.02);
    return game;
  }
  // The sample's pegboard with its BallGame, started.
  BallGame* NewBoard() {
    Engine::Ref<Engine::GameObject> root = Engine::GameObject::Create("Board");
    BallGame* game = BallBoard::BuildBoard(*root);
    driver.Step(0.02);
    return game;
  }
  // A plain scene object standing in for a ball, a peg or a collider.
  static Engine::GameObject* Object(const std::string& name) { return Engine::GameObject::Create(name).Get(); }

  // One frame with `key` down, then one with it up.
  void Press(Engine::KeyCode key) {
    Engine::Input::SetKey(key, true);
    driver.Step(0.02);
    Engine::Input::SetKey(key, false);
    driver.Step(0.02);
  }

  Engine::FrameDriver driver;
  Engine::LogCapture log;
  std::filesystem::path root_;
  std::string savedDataPath_;
  Halvorn::LogLevel savedLevel_ = Halvorn::LogLevel::Info;
};

// A path with `samples` samples at (i / 10, -i / 10), rotation i degrees.
inline BallTrajectory Path(int samples, int outlet, TrajectoryCategory category, int score, const std::string& key) {
  BallTrajectory t;
  for (int i = 0; i < samples; ++i) {
    t.px.push_back(static_cast<float>(i) / 10.f);
    t.py.push_back(-static_cast<float>(i) / 10.f);
    t.pz.push_back(static_cast<float>(i));
  }
  t.index = outlet;
  t.category = category;
  t.score = score;
  t.colliderKey = key;
  return t;
}

}  // namespace MiniGameTest
