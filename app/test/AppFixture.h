#pragma once
// Shared by the app spine's tests: one packaged folder and one document folder for the test
// program (the storage locations are fixed once per process), a fresh engine and Lua module per
// test, Lua sources written into the document folder's "LuaPlain/", and a frame driver on a
// virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/MainLua.h"
#include "core/Log.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/Time.h"

namespace Halvorn::AppTest {

// The process-wide folders: <tmp>/app-spine/{packaged,data}.
const std::string& PackagedDir();
const std::string& DataDir();

// Writes `text` to the document folder's LuaPlain/<relPath>.
void WriteLua(const std::string& relPath, const std::string& text);
// Writes the packaged "stage" file (removed when stage is empty).
void SetStage(const std::string& stage);
// Writes the packaged "config.json" that points the update check at the tests' gate, which
// answers "no update" (the default decision).
void WriteGateConfig();

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Frames of `seconds` each.
  void Frames(int n, double seconds = 0.1) {
    for (int i = 0; i < n; ++i) driver.Step(seconds);
  }

  // Frames of no time, with real time for the gate's answer, until the update check entered the
  // game; whether it did.
  bool AwaitGame();

  Engine::FrameDriver driver;
  Engine::LogCapture log;
};

}  // namespace Halvorn::AppTest
