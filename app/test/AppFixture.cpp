/*
 * Gives the app tests a repeatable environment: a temporary root with packaged and data folders
 * made once per process, and static engine, Lua and app state put back before each test. SetUp
 * points the engine at the folders, writes the stage and gate files, installs a minimal app entry
 * and then clears what an earlier test may have left. The file helpers are free functions, so
 * tests can change stage or Lua sources midway. TearDown detaches the entry and resets the engine
 * and the Lua module.
 */
#include "app/test/AppFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/DUVuza.h"
#include "app/Main.h"
#include "core/AppEntry.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"
#include "sdk/InitSdk.h"
#include "tools/devserver/GateServer.h"

namespace Halvorn::AppTest {

namespace fs = std::filesystem;

namespace {

// Stands in for the app component in tests that run without one: plain Lua folders on.
struct PlainLuaEntry : AppEntry {
  PlainLuaEntry() { DebugPlainLua = true; }
  void GotoGame() override {}
  void FinishHotUpdate() override {}
  Engine::Component* RoutineHost() override { return nullptr; }
};

// Built on the first call and kept, so the folders are emptied once per process and not per test.
// The process id is part of the name (process 4242 uses app-spine-4242), which keeps test programs
// running side by side apart.
fs::path Root() {
  static const fs::path root = [] {
    const char* env = std::getenv("HALVORN_TEST_TMP");
    // A variable that is set but empty counts as unset.
    fs::path base = env && *env ? env : ::testing::TempDir();
    fs::path r = base / ("app-spine-" + std::to_string(::getpid()));
    fs::remove_all(r);
    fs::create_directories(r / "packaged");
    fs::create_directories(r / "data");
    std::ofstream(r / "packaged" / "version.txt") << "1.0.0\n";
    return r;
  }();
  return root;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

const std::string& PackagedDir() {
  static const std::string dir = (Root() / "packaged").string();
  return dir;
}

const std::string& DataDir() {
  static const std::string dir = (Root() / "data").string();
  return dir;
}

void WriteLua(const std::string& relPath, const std::string& text) {
  Write(fs::path(DataDir()) / "LuaPlain" / relPath, text);
}

void WriteGateConfig() {
  static DevServer::GateServer* gate = new DevServer::GateServer();  // for the process's life
  Write(fs::path(PackagedDir()) / "config.json",
        R"({"Develop": {"Gate": ")" + gate->Url() + R"(", "Hotupdate": "http://127.0.0.1:9"}})");
}

// Each round adds no virtual time but sleeps 1 ms of real time, so the gate can answer while game
// timers stand still. It gives up after 5000 rounds, at least five seconds, and then returns
// false.
bool AppFixture::AwaitGame() {
  for (int i = 0; i < 5000 && !DUVuza::Instance; ++i) {
    driver.Step(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return static_cast<bool>(DUVuza::Instance);
}

void SetStage(const std::string& stage) {
  const fs::path p = fs::path(PackagedDir()) / "stage";
  if (stage.empty())
    fs::remove(p);
  else
    Write(p, stage);
}

void AppFixture::SetUp() {
  Engine::FrameDriver::Reset();
  Android::AssetHelper::SetAssetsFolder(PackagedDir());
  Engine::Application::dataPath = PackagedDir();
  Engine::Application::streamingAssetsPath = "jar:file://" + PackagedDir() + "!/assets";
  Engine::Application::persistentDataPath = DataDir();
  Engine::Application::isDebugBuild = false;
  Engine::Application::isEditor = false;
  // Needs the paths assigned above, since the storage locations are fixed once per process.
  KResourceModule::Instance(false);  // the storage locations, as the app component's start makes them
  fs::remove_all(fs::path(DataDir()) / "LuaPlain");
  // The package's stage and gate, as a built app has them.
  SetStage("Develop");
  WriteGateConfig();
  GateConfig::ResetForTests();
  RegisterFrameworkLua();
  // Static because the entry is registered by address and has to outlive this function.
  static PlainLuaEntry entry;
  AppEntry::SetCurrent(&entry);
  LuaModule::ResetForTests();
  Main::_dataCache.clear();
  Main::_isRestarted = false;
  HULoading::ResetForTests();
  GameVersion::ResetForTests();
  halvornsdk::InitSdk::ReportPost = halvornsdk::InitSdk::PostWithNetworkManager;
  halvornsdk::InitSdk::ReportGateUrl = nullptr;
  DUVuza::LastInitError.reset();
  Main::StartError.reset();
  // Written after LuaPlain was removed above, so each test starts with this root module as its
  // only plain Lua source.
  WriteLua("init.lua", "return {}\n");
}

// timeScale is restored here because SetUp does not set it; a changed value would otherwise carry
// over into the next test.
void AppFixture::TearDown() {
  Engine::FrameDriver::Reset();
  AppEntry::SetCurrent(nullptr);
  LuaModule::ResetForTests();
  Engine::Time::timeScale = 1.f;
}

}  // namespace Halvorn::AppTest
