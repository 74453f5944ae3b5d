// halvorn-app: the headless app. It lays out the app's folders, creates the first scene (a scene
// object carrying the app component Main), and runs frames until Lua quits, the frame or time
// budget is spent, or the Lua module "Init" fails.
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/DUVuza.h"
#include "app/LuaTest.h"
#include "app/Main.h"
#include "app/MainLua.h"
#include "core/Log.h"
#include "host/HostOptions.h"
#include "hotupdate/GateConfig.h"
#include "host/LoadingDisplay.h"
#include "hotupdate/HULoading.h"
#include "luaenv/LuaFileWatcher.h"
#include "luaenv/LuaModule.h"
#include "media/AudioManager.h"
#include "net/NetworkManager.h"
#include "platform/android/AssetHelper.h"
#include "platform/android/ScriptedNativeSdk.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SteadyClock.h"
#include "platform/engine/Time.h"
#include "platform/engine/VirtualClock.h"
#include "platform/net/WebRequest.h"
#include "platform/lua/Class.h"
#include "platform/lua/State.h"
#include "sdk/InitSdk.h"
#include "sdk/NotifyMgr.h"
#include "sdk/SDKListener.h"
#include "sdk/SdkModel.h"

namespace {

std::optional<Halvorn::LogLevel> ParseLevel(const std::string& s) {
  static const std::pair<const char*, Halvorn::LogLevel> levels[] = {
      {"All", Halvorn::LogLevel::All},         {"Trace", Halvorn::LogLevel::Trace},
      {"Debug", Halvorn::LogLevel::Debug},     {"Info", Halvorn::LogLevel::Info},
      {"Warning", Halvorn::LogLevel::Warning}, {"Error", Halvorn::LogLevel::Error}};
  for (auto& [name, level] : levels)
    if (s == name) return level;
  return std::nullopt;
}

// Main's start picks the log level of its build; a level asked for on the command line wins right
// after it, in the same frame (components start in the order they were added).
class AskedLogLevel : public Engine::Component {
 public:
  explicit AskedLogLevel(Halvorn::LogLevel level) : level_(level) {}
  void Start() override { Halvorn::Log::LogLevel = level_; }

 private:
  Halvorn::LogLevel level_;
};

// Standard output: the log and, unless --quiet, the loading screen's bar below it.
Host::LoadingDisplay& Display() {
  static auto* display = new Host::LoadingDisplay(STDOUT_FILENO);  // log lines may come at exit
  return *display;
}

void PrintEngineLog(const std::string& message, const std::string& stackTrace, Engine::LogType type) {
  const char* tag = "";
  switch (type) {
    case Engine::LogType::Warning: tag = "[warning] "; break;
    case Engine::LogType::Error: tag = "[error] "; break;
    case Engine::LogType::Assert: tag = "[assert] "; break;
    case Engine::LogType::Exception: tag = "[exception] "; break;
    case Engine::LogType::Log: break;
  }
  std::string line = tag + message;
  if (type == Engine::LogType::Exception && !stackTrace.empty()) line += "\n" + stackTrace;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  Display().Print(line);
}

// The --seconds budget is wall-clock time. It also ends a Lua call still running when it is
// spent (an endless loop in "Init" would otherwise hang the host): a count hook on the Lua
// environment raises an error once the deadline has passed.
std::chrono::steady_clock::time_point g_deadline = std::chrono::steady_clock::time_point::max();
bool g_budgetSpentInLua = false;

void BudgetHook(lua_State* L, lua_Debug*) {
  if (std::chrono::steady_clock::now() < g_deadline) return;
  g_budgetSpentInLua = true;
  luaL_error(L, "halvorn-app: the time budget is spent");
}

// Puts the hook on the current environment (a restart makes a new one); new coroutines inherit it.
void WatchLuaBudget() {
  static lua_State* watched = nullptr;
  auto& env = Halvorn::LuaModule::Instance()._luaEnv;
  lua_State* L = env && !env->IsDisposed() ? env->L() : nullptr;
  if (L && L != watched) lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, 10000);
  watched = L;
}

}  // namespace

int main(int argc, char** argv) {
  Host::HostOptions opt;
  try {
    opt = Host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), HALVORN_SAMPLE_PACKAGED,
                                 HALVORN_SAMPLE_DATA);
  } catch (const std::exception& e) {
    std::cerr << "halvorn-app: " << e.what() << "\n" << Host::HostUsage();
    return 2;
  }
  if (opt.help) {
    std::cout << Host::HostUsage();
    return 0;
  }

  Halvorn::RegisterFrameworkLua();
  if (opt.luaApi) {
    std::cout << Lua::ClassRegistry::Describe();
    return 0;
  }
  std::optional<Halvorn::LogLevel> level;
  if (opt.logLevel && !(level = ParseLevel(*opt.logLevel))) {
    std::cerr << "halvorn-app: unknown log level " << *opt.logLevel << "\n";
    return 2;
  }

  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(opt.packaged, ec)) {
    std::cerr << "halvorn-app: packaged folder " << opt.packaged << " does not exist\n";
    return 2;
  }
  fs::create_directories(opt.data, ec);
  const std::string cache = opt.data + "-cache";
  fs::create_directories(cache, ec);

  using Engine::Application;
  // As on an Android device: the packaged files are the assets of the app package, reached
  // through the packaged-asset class and named by "jar:file://<package>!/assets".
  const std::string packaged = fs::absolute(opt.packaged).lexically_normal().string();
  Android::AssetHelper::SetAssetsFolder(packaged);
  Application::dataPath = packaged;
  Application::streamingAssetsPath = "jar:file://" + packaged + "!/assets";
  Application::persistentDataPath = fs::absolute(opt.data).lexically_normal().string();
  Application::temporaryCachePath = fs::absolute(cache).lexically_normal().string();
  Application::isDebugBuild = opt.debugBuild;
  Halvorn::Log::IsInEditor = Application::isEditor;
  Engine::EngineLog::SetSink(&PrintEngineLog);
  if (level) Halvorn::Log::LogLevel = *level;  // from the first component on
  Halvorn::Log::EchoErrorsToStdout = false;  // the sink prints every error line already
  // The settings live in this store: losing it is said where the user sees it.
  if (!Engine::PlayerPrefs::Open(Application::temporaryCachePath + "/prefs.sqlite") ||
      !Engine::PlayerPrefs::LastOpenProblem().empty())
    std::cerr << "halvorn-app: " << Engine::PlayerPrefs::LastOpenProblem() << "\n";

  Engine::VirtualClock virtualClock;
  Engine::SteadyClock steadyClock;
  Engine::FrameDriver driver(opt.fast ? static_cast<Engine::Clock&>(virtualClock) : steadyClock);

  // The network manager lives on a scene object of its own from start-up, for the app's life.
  auto network = Engine::GameObject::Create("NetworkManager");
  Engine::Object::DontDestroyOnLoad(network.Get());
  network->AddComponent<Halvorn::NetworkManager>();
  if (opt.gameServer) Halvorn::Main::_dataCache["game_server"] = *opt.gameServer;
  if (opt.gate) Halvorn::GateConfig::SetValue("Gate", *opt.gate);
  if (opt.cdn) Halvorn::GateConfig::SetValue("Hotupdate", *opt.cdn);
  if (opt.caFile) {
    if (!fs::is_regular_file(*opt.caFile, ec)) {
      std::cerr << "halvorn-app: the certificate authority file " << *opt.caFile << " does not exist\n";
      return 2;
    }
    Engine::WebRequest::SetCaBundle(fs::absolute(*opt.caFile).lexically_normal().string());
  }

  if (!opt.quiet)
    Halvorn::HULoading::Changed = [] {
      using Halvorn::HULoading;
      std::cout.flush();  // the log lines written so far come first
      Display().Show(HULoading::IsOpen(), HULoading::Progress(), HULoading::LoadingTip());
      std::string title, content;
      std::vector<std::string> buttons;
      if (auto alert = HULoading::CurrentAlert()) {
        title = alert->m_titleName ? alert->m_titleName->text() : "";
        content = alert->m_content ? alert->m_content->text() : "";
        for (const UIPackage::GButton* b : {static_cast<UIPackage::GButton*>(alert->m_btnLeft.get()),
                                            static_cast<UIPackage::GButton*>(alert->m_btnRight.get()),
                                            static_cast<UIPackage::GButton*>(alert->m_btnNetWork.get()),
                                            alert->m_btnClose.get()})
          if (b && b->visible()) buttons.push_back(b->title().empty() ? "x" : b->title());
      }
      Display().ShowAlert(title, content, buttons);
    };
  // The scripted native SDK answers as the tester asked.
  for (const auto& [method, policy] : opt.sdkAnswers)
    Android::ScriptedNativeSdk::Shared()->SetPolicy(method, *Android::AnswerPolicy::Parse(policy));
  // The folders, the file search strategy and the hooks between the layers, before any
  // first-scene component is created or started: the SDK's start-up request on the first frame
  // already reads the gate's pre-release switch from the packaged configuration.
  try {
    Halvorn::Main::PrepareStorage();
  } catch (const std::exception& e) {
    std::cerr << "halvorn-app: start-up failed: Main.Start: " << e.what() << "\n";
    return 1;
  }
  // The login relay: the native side's messages to "SdkModel" reach Lua through it.
  auto relay = Engine::GameObject::Create("SdkModel");
  Engine::Object::DontDestroyOnLoad(relay.Get());
  relay->AddComponent<halvornsdk::SdkModel>();
  auto root = Engine::GameObject::Create("Main");
  if (opt.devLua) {
    auto runner = root->AddComponent<Halvorn::LuaTest>();
    runner->DebugPlainLua = opt.plainLua;
    runner->luaSourceDir = fs::absolute(*opt.devLua).lexically_normal().string();
  } else {
    root->AddComponent<Halvorn::AudioManager>();  // the first scene's audio facade, before Main's start
    root->AddComponent<halvornsdk::InitSdk>();    // the SDK's start-up component, on the same scene object
    root->AddComponent<halvornsdk::SDKListener>();  // receives the native SDK's answers; starts the SDK
    root->AddComponent<halvornsdk::NotifyMgr>();    // local notifications; taps reach it by name
    auto main = root->AddComponent<Halvorn::Main>();
    main->DebugPlainLua = opt.plainLua;  // a value the scene sets before the component starts
  }
  if (level) root->AddComponent<AskedLogLevel>(*level);

  long frame = 0;
  if (opt.seconds)
    g_deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(*opt.seconds));
  while (!Application::quitRequested) {
    if (opt.frames && frame >= *opt.frames) break;
    if (opt.seconds && std::chrono::steady_clock::now() >= g_deadline) break;
    if (opt.seconds) WatchLuaBudget();
    if (opt.fast) {
      int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : 30;
      virtualClock.Advance(1.0 / rate);
    }
    driver.Step();
    ++frame;
    if (g_budgetSpentInLua) {
      std::cerr << "halvorn-app: the time budget of " << *opt.seconds << " s was spent inside a Lua call, which was ended\n";
      Engine::FrameDriver::Reset();
      return 1;
    }
    if (opt.seconds) WatchLuaBudget();
    if (opt.devLua) {
      auto& lua = Halvorn::LuaModule::Instance();
      if (frame == 1 && lua._luaEnv)
        Halvorn::LuaFileWatcher::CreateLuaFileWatcher(*lua._luaEnv, fs::absolute(*opt.devLua).lexically_normal().string());
      try {
        Halvorn::LuaFileWatcher::Reload();
      } catch (const std::exception& e) {
        Halvorn::Log::LogException(e);
      }
    }
    if (Halvorn::Main::StartError) {
      std::cerr << "halvorn-app: start-up failed: " << *Halvorn::Main::StartError << "\n";
      Engine::FrameDriver::Reset();
      return 1;
    }
    if (Halvorn::DUVuza::LastInitError) {
      std::cerr << "halvorn-app: Lua module \"Init\" failed: " << *Halvorn::DUVuza::LastInitError << "\n";
      Engine::FrameDriver::Reset();
      return 1;
    }
  }
  Halvorn::LuaFileWatcher::DisposeWatcher();
  char stopped[96];
  std::snprintf(stopped, sizeof stopped, "halvorn-app: stopped after %ld frames (%.2f s game time)", frame,
                Engine::Time::time);
  std::cout.flush();
  Display().Print(stopped);
  Engine::FrameDriver::Reset();
  Engine::PlayerPrefs::Close();
  return 0;
}
