#include "app/Main.h"

#include <clocale>
#include <locale>
#include <stdexcept>

#include "app/DUVuza.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/HostConfig.h"
#include "luaenv/LuaBehaviourBase.h"
#include "luaenv/LuaModule.h"
#include "media/AudioManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/TextAsset.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/AFHostProcess.h"
#include "sdk/BuglyTool.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "ui/CustomGLoader.h"
#include "ui/FontManager.h"

namespace Halvorn {

Main::Main() {
  RegisterInvokable("executeRestart", [this] { executeRestart(); });
  RegisterInvokable("doFinishHotUpdate", [this] { doFinishHotUpdate(); });
}

void Main::SetData(const std::string& key, const std::string& value) {
  auto it = _dataCache.find(key);
  if (it != _dataCache.end()) {
    Log::Warning("SetDataCache repeat key: " + key);
    it->second = value;
    return;
  }
  _dataCache.emplace(key, value);
}

std::string Main::GetData(const std::string& key) const {
  auto it = _dataCache.find(key);
  return it == _dataCache.end() ? std::string() : it->second;
}

void Main::DelData(const std::string& key) { _dataCache.erase(key); }

void Main::setScreenMatch() {
  UIPackage::GRoot::inst().SetContentScaleFactor(1080, 1920, UIPackage::ScreenMatchMode::MatchWidthOrHeight);
}

void Main::StartStep(const char* step, const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    if (!StartError) StartError = std::string(step) + ": " + e.what();
    throw;
  }
}

// The SDK layer sits below the gate configuration and the gate configuration below nothing that
// reports: each reaches the other through hooks the app sets here.
void Main::InstallLayerHooks() {
  using halvornsdk::InitSdk;
  InitSdk::ReportGateUrl = [] { return GateConfig::GateUrl(); };
  InitSdk::IsWhiteDevice = [] { return GameVersion::IsWhiteDevice; };
  // Without a readable gate configuration the SDK starts as a plain release build with no host tag.
  InitSdk::IsPreReleaseBuild = [] {
    try {
      return GateConfig::IsPreRelease();
    } catch (const std::exception&) {
      return false;
    }
  };
  halvornsdk::AFHostProcess::HostTag = []() -> std::optional<std::string> {
    try {
      auto entry = HostConfig::GetHostConfigData();
      if (entry) return entry->Tag;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  };
  // The crash report's extra text reads the app's data cache.
  halvornsdk::BuglyTool::AppData = [](const std::string& key) {
    return Main::Instance ? Main::Instance->GetData(key) : std::string();
  };
  // "USE_BACKUP_CDN" and the other server events of the gate side carry no player or server id.
  GateConfig::TrackGameEvent = [](const std::string& eventName, const std::string& key, const std::string& value) {
    InitSdk::TrackGameEvent(eventName, key, value, "", "");
  };
  // The gate's country: the device locale's; a device that cannot tell (no activity) has none.
  GateConfig::DeviceCountry = []() -> std::string {
    try {
      return InitSdk::GetCountry();
    } catch (const std::exception&) {
      return "";
    }
  };
  // UI packages are resources: "UIPackages/<name>/<name>.fui" and the images beside it.
  UIPackage::UIPackage::descriptionLoader = [](const std::string& name) -> std::optional<std::string> {
    const std::string path = "UIPackages/" + name + "/" + name + ".fui";
    auto asset = ResMgr::Instance().GetAsset<Engine::TextAsset>(path, LoadQueuePriority::Normal, false);
    if (!asset) return std::nullopt;
    std::string text = asset->text();
    ResMgr::Instance().ReleaseTextAsset(path, 1u);
    return text;
  };
  UIPackage::UIPackage::textureLoader = [](const UIPackage::UIPackage& package, const std::string& file) {
    return ResMgr::Instance().GetAsset<Engine::Texture2D>("UIPackages/" + package.name() + "/" + file,
                                                          LoadQueuePriority::Normal, false);
  };
  UIPackage::UIPackage::textureUnloader = [](const UIPackage::UIPackage& package, const std::string& file) {
    ResMgr::Instance().ReleaseTexture("UIPackages/" + package.name() + "/" + file, 1u);
  };
}

void Main::PrepareStorage() {
  // Writes a killed process left half done would otherwise stay in the folders for ever.
  AtomicFile::RemoveStale(Engine::Application::persistentDataPath);
  AtomicFile::RemoveStale(Engine::Application::temporaryCachePath);
  KResourceModule::Instance(false);
  // An install a killed process left is finished before any resource is read.
  GameVersion::RecoverInterruptedUpdate();
  ResMgr::SetFileSearchStrategy();
  // On-demand bundles: the resource side asks the hot-update side's list and downloader.
  DynamicFileVersionList::InstallResourceSource();
  InstallLayerHooks();
}

void Main::Start() {
  StartError.reset();
  StartStep("Main.Start", [this] { StartSteps(); });
}

void Main::StartSteps() {
  Instance = this;
  AppEntry::SetCurrent(this);
  setScreenMatch();
  if (Engine::Application::isDebugBuild || Engine::Application::isEditor)
    Log::LogLevel = LogLevel::Debug;
  else
    Log::LogLevel = ResMgr::IsProductionStage() ? LogLevel::Error : LogLevel::Info;
  Engine::Gyroscope::enabled = false;
  Engine::Application::targetFrameRate = 30;
  Engine::Screen::sleepTimeout = Engine::Screen::NeverSleep;
  PrepareStorage();
  UI::CustomGLoader::Install();
  // The calendar systems need no warming up here; the invariant culture is the C locale.
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
  UI::FontManager::getInstance().Init();
  StartCoroutine(DelayInit());
}

Engine::Routine Main::DelayInit() {
  co_yield Engine::WaitForSeconds(0.1f);
  StartStep("loading screen", [] { HULoading::Open(); });
  co_yield Engine::WaitForSeconds(0.1f);
  StartStep("SDK start", [] { halvornsdk::InitSdk::DelayInit(); });
  co_yield Engine::WaitForSeconds(0.1f);
  StartStep("audio start", [] {
    if (auto* audio = AudioManager::getInstance()) audio->Init();
  });
  co_yield Engine::WaitForSeconds(0.1f);
  StartStep("update check", [] { GameVersion::CheckUpdate(); });
}

void Main::Update() {
  if (CurGCTime > BundleGCInterval) {
    CurGCTime = 0.f;
    ResMgr::Instance().GCBundle();
  }
  CurGCTime += Engine::Time::deltaTime;
  if (!isRestart) {
    // The first use of the module creates the environment.
    auto& module = LuaModule::Instance();
    if (module._luaEnv) module._luaEnv->Tick();
  }
}

void Main::OnDestroy() {
  if (Instance.Get() == this) Instance = nullptr;
  if (AppEntry::Current() == this) AppEntry::SetCurrent(nullptr);
}

void Main::GotoGame() {
  HULoading::SetLoadingTip("init_game");
  ResMgr::SetFileSearchStrategy();
  halvornsdk::LossTrack::Add(halvornsdk::LossReason::prepare_first_launch_begin, "2");
  HULoading::setProgress(1);
  if (!gameObject()->GetComponent<DUVuza>()) gameObject()->AddComponent<DUVuza>();
  halvornsdk::LossTrack::Add(halvornsdk::LossReason::prepare_first_launch_end, "2");
  GameVersion::ResetTrackState();
}

// A Main that Lua constructed sits on an object outside the scene and is Lua's to free, so no
// timed call may be left pending on it.
void Main::RequireScene(const char* member) const {
  if (gameObject()->isDetached())
    throw std::logic_error(std::string("Main.") + member + ": this Main is not on a scene object of the scene");
}

void Main::FinishHotUpdate() {
  RequireScene("FinishHotUpdate");
  isFinishHotUpdate = true;
  Invoke("doFinishHotUpdate", 0.1f);
}

void Main::doFinishHotUpdate() {
  ResMgr::SetFileSearchStrategy();
  Restart();
  _isRestarted = false;
}

// A restart asked for while one is pending is the same restart.
void Main::Restart() {
  RequireScene("Restart");
  if (!IsInvoking("executeRestart")) Invoke("executeRestart", 0.f);
}

}  // namespace Halvorn
