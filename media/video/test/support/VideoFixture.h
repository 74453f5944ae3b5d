#pragma once
// Shared by the video tests: an Android app (packaged and document folders), an in-memory
// preference store, a fresh video helper and pool per test, clip descriptions put among the
// packaged files, and frames on a virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "core/test/util_test_dir.h"
#include "media/video/VideoPlayerHelper.h"
#include "media/video/VideoPlayerPool.h"
#include "media/video/VideoPlayerSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"

namespace Halvorn::VideoTest {

// 2 s at 10 frames a second, 64x32.
inline const std::string kClip = R"({"length": 2, "frameRate": 10, "width": 64, "height": 32})";

class VideoFixture : public ::testing::Test {
 public:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    env_ = std::make_unique<TestSupport::StorageEnv>();
    Engine::PlayerPrefs::DeleteAll();
    VideoPlayerHelper::ResetForTests();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Engine::PlayerPrefs::DeleteAll();
    VideoPlayerHelper::ResetForTests();
    env_.reset();
  }
  // A packaged resource below the bundle folder.
  void Packaged(const std::string& rel, const std::string& text = kClip) const {
    env_->Pkg("Bundles/Android/" + rel, text);
  }
  std::string PackagedUrl(const std::string& rel) const {
    return "jar:file:///data/app/com.halvorn.game/base.apk!/assets/Bundles/Android/" + rel;
  }
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) driver.Step(dt);
  }

  std::unique_ptr<TestSupport::StorageEnv> env_;
  Engine::FrameDriver driver;
  Engine::LogCapture log;
};

}  // namespace Halvorn::VideoTest
