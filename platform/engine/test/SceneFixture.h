#pragma once
// Shared by the engine's scene tests: a fresh engine per test, a frame driver on a virtual clock,
// and a component that records its steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"

namespace EngineTest {

// Every recorded step, as "<label>.<Step>", in call order.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public Engine::Component {
 public:
  explicit Recorder(std::string l = "?", bool frames = false) : label(std::move(l)), recordFrames(frames) {}

  std::string label;
  bool recordFrames;  // FixedUpdate / Update / LateUpdate / OnGUI too
  std::function<void(Recorder&, const std::string&)> hook;  // runs after recording a step

  void Record(const std::string& step) {
    Calls().push_back(label + "." + step);
    auto run = hook;  // the hook may replace itself
    if (run) run(*this, step);
  }

 protected:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void FixedUpdate() override {
    if (recordFrames) Record("FixedUpdate");
  }
  void Update() override {
    if (recordFrames) Record("Update");
  }
  void LateUpdate() override {
    if (recordFrames) Record("LateUpdate");
  }
  void OnGUI() override {
    if (recordFrames) Record("OnGUI");
  }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void OnApplicationFocus(bool f) override { Record(f ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationPause(bool p) override { Record(p ? "Pause(true)" : "Pause(false)"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    Calls().clear();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Calls().clear();
  }

  // Recorded calls since the last Take, then forgets them.
  static std::vector<std::string> Take() {
    auto out = Calls();
    Calls().clear();
    return out;
  }

  Engine::FrameDriver driver;
};

}  // namespace EngineTest
