#pragma once
// Shared by the audio tests: an Android app whose packaged files hold the sample's sound project
// (settings, soundbank information and bank files, packed by the real packer), a fresh stand-in
// engine and manager per test, the first scene's "Main" object with the audio facade, and frames
// on a virtual clock (the middleware's initialiser advances the engine clock late in each frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/test/util_test_dir.h"
#include "media/audio/AudioManager.h"
#include "media/audio/WwiseManager.h"
#include "platform/audio/SoundEngine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "resources/ResMgr.h"
#include "tools/halvorn-pack/Packer.h"

namespace Halvorn::AudioTest {

namespace fs = std::filesystem;

inline std::string SampleResources() { return std::string(HALVORN_SOURCE_DIR) + "/sample/project/Assets/BundleResources"; }

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    env_ = std::make_unique<TestSupport::StorageEnv>();
    project_ = env_->root + "/project";
    const fs::path res = fs::path(project_) / "Assets/BundleResources";
    fs::create_directories(res);
    fs::copy(SampleResources() + "/confs", res / "confs", fs::copy_options::recursive);
    fs::copy(SampleResources() + "/WwiseBundles", res / "WwiseBundles", fs::copy_options::recursive);
    ResMgr::Instance();
    ResMgr::DisposeAll();
    Reset();
  }
  void TearDown() override {
    Reset();
    ResMgr::DisposeAll();
    Engine::FrameDriver::Reset();
    env_.reset();
  }
  static void Reset() {
    WwiseManager::DestroyInstance();
    AudioEngine::SoundEngine::Instance().Term();
    UIPackage::GRoot::inst().Reset();
    UIPackage::GButton::playSoundByName.clear();
    UIPackage::GButton::playDefaultSound.clear();
  }

  void Pack() {
    Pack::Packer packer({project_, env_->pkg, "Android"});
    const bool ok = packer.Run();
    for (const auto& e : packer.Errors()) ADD_FAILURE() << e;
    ASSERT_TRUE(ok);
    ResMgr::DisposeAll();
  }
  std::string ResourcePath(const std::string& rel) const { return project_ + "/Assets/BundleResources/" + rel; }

  // Packs, makes "Main" with the facade and runs its Init.
  AudioManager& Start(bool debug = true) {
    Pack();
    main_ = Engine::GameObject::Create("Main");
    audio_ = main_->AddComponent<AudioManager>();
    audio_->SetDebugMode(debug);
    audio_->Init();
    return *audio_;
  }

  // A tap through the stage on a button whose sound name is `sound`.
  static void TapButton(const std::string& sound) {
    auto button = std::make_shared<UIPackage::GButton>();
    button->soundName = sound;
    button->SetSize(100, 40);
    UIPackage::GRoot::inst().AddChild(button);
    EXPECT_TRUE(UIPackage::Stage::Tap(50, 20));
    button->Dispose();
  }

  void Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) driver.Step(seconds);
  }
  // Names of the events playing, in the order they started.
  static std::vector<std::string> Playing() {
    std::vector<std::string> names;
    for (const auto& p : Sound().Playing()) names.push_back(p.eventName);
    return names;
  }
  static AudioEngine::SoundEngine& Sound() { return AudioEngine::SoundEngine::Instance(); }
  static WwiseManager& M() { return WwiseManager::Instance(); }
  static AudioEngine::GameObjectID Music() { return static_cast<AudioEngine::GameObjectID>(M().ListenerMusic()->GetInstanceID()); }
  static AudioEngine::GameObjectID SE() { return static_cast<AudioEngine::GameObjectID>(M().ListenerSE()->GetInstanceID()); }
  static uint32_t IdOf(const std::string& event) { return M().Loader().GetEvent(event)->Id; }
  // The music listener's "musicVolume".
  static std::optional<float> MusicLevel() {
    return Sound().GetRTPCValue(M().Loader().GetGameParameter("musicVolume")->Id, Music());
  }

  std::unique_ptr<TestSupport::StorageEnv> env_;
  std::string project_;
  Engine::FrameDriver driver;
  Engine::LogCapture log;
  Engine::Ref<Engine::GameObject> main_;
  Engine::Ref<AudioManager> audio_;
};

}  // namespace Halvorn::AudioTest
